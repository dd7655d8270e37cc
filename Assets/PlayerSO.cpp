/*
 * asset() builds the record on its first call; later calls share it.
 */
#include "Assets/PlayerSO.h"

PlayerSO& PlayerSO::asset() {
  static PlayerSO record;
  return record;
}
