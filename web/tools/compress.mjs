// Writes FILE.br and FILE.gz beside each FILE named on the command line: the server sends these
// as they are (compressing once at build time, at the best level, instead of on every request).
import fs from 'node:fs';
import zlib from 'node:zlib';

for (const file of process.argv.slice(2)) {
  const data = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(data, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
  } });
  // No name and no time in the gzip header: the same input gives the same bytes.
  const gz = zlib.gzipSync(data, { level: 9, memLevel: 9 });
  // Written beside and renamed, so that a server never sends half a file.
  for (const [ext, bytes] of [['.br', br], ['.gz', gz]]) {
    fs.writeFileSync(file + ext + '.tmp', bytes);
    fs.renameSync(file + ext + '.tmp', file + ext);
  }
}
