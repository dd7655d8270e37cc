# Writes build-stamp.js: a hash of the built files, the service worker's cache version.
file(SHA256 ${DIR}/driftgate.wasm wasm)
file(SHA256 ${DIR}/driftgate.data data)
file(SHA256 ${DIR}/driftgate.js js)
string(SHA256 all "${wasm}${data}${js}")
string(SUBSTRING "${all}" 0 16 stamp)
file(WRITE ${DIR}/build-stamp.js "self.DG_BUILD = '${stamp}';\n")
