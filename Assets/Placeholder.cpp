// the game's components are listed in CMakeLists.txt
