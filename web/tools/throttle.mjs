// A slow phone network on loopback: a TCP proxy with a round trip and a download rate that all
// its connections share, counting the bytes it moves. Unlike the browser's network emulation it
// also slows the service worker's own downloads.
import net from 'node:net';

/// Starts a proxy to 127.0.0.1:targetPort; resolves to { port, moved(), close() }.
export function throttle(targetPort, { rttMs = 150, bytesPerSecond = 200000, upBytesPerSecond = 100000 } = {}) {
  const half = rttMs / 2;
  const link = { down: 0, up: 0 };  // when each direction of the shared link is next free (ms)
  let moved = 0;
  const sockets = new Set();
  // Sends data over one direction of the link: queued behind what is on it, then half a round
  // trip on the way. Pieces keep their order: each leaves no earlier than the one before.
  function carry(dir, rate, data, to, count) {
    for (let at = 0; at < data.length; at += 8192) {
      const piece = data.subarray(at, at + 8192);
      const now = performance.now();
      link[dir] = Math.max(now, link[dir]) + (1000 * piece.length) / rate;
      if (count) moved += piece.length;
      setTimeout(() => { if (!to.destroyed) to.write(piece); }, link[dir] - now + half);
    }
  }
  const after = (dir) => Math.max(0, link[dir] - performance.now()) + half;
  const server = net.createServer((client) => {
    const server = net.connect(targetPort, '127.0.0.1');
    sockets.add(client).add(server);
    // The connection's own handshake: nothing is sent for one round trip.
    let open = false;
    const held = [];
    setTimeout(() => { open = true; for (const d of held) carry('up', upBytesPerSecond, d, server, false); }, rttMs);
    client.on('data', (d) => (open ? carry('up', upBytesPerSecond, d, server, false) : held.push(d)));
    server.on('data', (d) => carry('down', bytesPerSecond, d, client, true));
    client.on('end', () => setTimeout(() => server.end(), after('up') + (open ? 0 : rttMs)));
    server.on('end', () => setTimeout(() => client.end(), after('down')));
    const drop = () => { client.destroy(); server.destroy(); sockets.delete(client); sockets.delete(server); };
    client.on('error', drop).on('close', () => setTimeout(drop, after('down')));
    server.on('error', drop);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    port: server.address().port,
    moved: () => moved,
    close: () => { for (const s of sockets) s.destroy(); server.close(); },
  })));
}
