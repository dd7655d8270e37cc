#!/bin/sh
# The game reads and writes the store through declared keys (Assets/StoreKeys.h, and the engine's
# engine/prefs/EngineKeys.h), so a misspelt key does not compile. A call by bare name, or a key
# declared somewhere else, is a key that slipped past that list. By-name calls stay in the
# engine's store, its script runner (scripts set whatever key they name) and the store's own
# tests; StoreKeysTest.cpp writes by name on purpose, to pin the names.
cd "$(dirname "$0")/../../.." || exit 2
status=0
if grep -rnE 'Prefs::(get|set)(Int|Float)\(' app content Assets bench fuzz tests/game tests/scenario \
  --include='*.cpp' --include='*.h' | grep -v '^tests/game/shell/StoreKeysTest.cpp:'; then
  echo "bare store keys above: declare them in Assets/StoreKeys.h and use Prefs::get/set" >&2
  status=1
fi
if grep -rnE '(IntKey|FloatKey|PrefKey<[a-z]+>)[^(;]*\{"|::composed\(' app content Assets bench \
  --include='*.cpp' --include='*.h' | grep -v '^Assets/StoreKeys.h:'; then
  echo "store keys declared outside Assets/StoreKeys.h above" >&2
  status=1
fi
exit $status
