#include "content/BotContent.h"

namespace content {
void buildBotContent(TrackRefs&) {}
}  // namespace content
