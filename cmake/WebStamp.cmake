# Writes build-stamp.js, the service worker's cache version: a hash of the built files and the
# page; and the sizes of the files the page loads.
file(SHA256 ${DIR}/driftgate.wasm wasm)
file(SHA256 ${DIR}/driftgate.data data)
file(SHA256 ${DIR}/driftgate.js js)
file(SHA256 ${DIR}/index.html page)
file(SHA256 ${DIR}/sw.js worker)
string(SHA256 all "${wasm}${data}${js}${page}${worker}")
string(SUBSTRING "${all}" 0 16 stamp)
file(SIZE ${DIR}/driftgate.js js_size)
file(SIZE ${DIR}/driftgate.wasm wasm_size)
file(SIZE ${DIR}/driftgate.data data_size)
file(WRITE ${DIR}/build-stamp.js "self.DG_BUILD = '${stamp}';\n"
  "self.DG_SIZES = { 'driftgate.js': ${js_size}, 'driftgate.wasm': ${wasm_size}, 'driftgate.data': ${data_size} };\n")
