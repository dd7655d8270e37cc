#include "content/SettingsUi.h"
