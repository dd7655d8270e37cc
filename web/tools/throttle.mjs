// A slow phone network on loopback: a TCP proxy with a round trip and a download rate that all
// its connections share (taking turns, as TCP flows share a link), counting the bytes it moves.
// Unlike the browser's network emulation it also slows the service worker's own downloads.
import net from 'node:net';

const PIECE = 4096;

/// One direction of the link: pieces from every connection, one connection's piece after
/// another's, each on the wire for its size over the rate and then half a round trip away.
function wire(rate, half) {
  const queues = new Map();  // connection -> pieces (a null piece ends it)
  let busy = false;
  let turn = [];
  const waiting = (k) => queues.has(k) && queues.get(k).length > 0;
  function next() {
    turn = turn.filter(waiting);
    if (!turn.length) turn = [...queues.keys()].filter(waiting);
    const who = turn.shift();
    if (who === undefined) { busy = false; return; }
    const piece = queues.get(who).shift();
    busy = true;
    const onWire = piece ? (1000 * piece.length) / rate : 0;
    setTimeout(() => {
      setTimeout(() => {
        if (who.destroyed) return;
        if (piece) who.write(piece); else who.end();
      }, half);
      next();
    }, onWire);
  }
  return {
    send(to, data) {
      if (!queues.has(to)) queues.set(to, []);
      const q = queues.get(to);
      if (data === null) q.push(null);
      else for (let at = 0; at < data.length; at += PIECE) q.push(data.subarray(at, at + PIECE));
      if (!busy) next();
    },
    forget(to) { queues.delete(to); },
  };
}

/// Starts a proxy to 127.0.0.1:targetPort; resolves to { port, moved(), close() }.
export function throttle(targetPort, { rttMs = 150, bytesPerSecond = 200000, upBytesPerSecond = 100000 } = {}) {
  const down = wire(bytesPerSecond, rttMs / 2);
  const up = wire(upBytesPerSecond, rttMs / 2);
  let moved = 0;
  const sockets = new Set();
  const proxy = net.createServer((client) => {
    const server = net.connect(targetPort, '127.0.0.1');
    sockets.add(client).add(server);
    // The connection's own handshake: nothing goes up for one round trip.
    let open = false;
    const held = [];
    setTimeout(() => { open = true; for (const d of held) up.send(server, d); }, rttMs);
    client.on('data', (d) => (open ? up.send(server, d) : held.push(d)));
    client.on('end', () => (open ? up.send(server, null) : held.push(null)));
    server.on('data', (d) => { moved += d.length; down.send(client, d); });
    server.on('end', () => down.send(client, null));
    const drop = () => {
      client.destroy(); server.destroy();
      sockets.delete(client); sockets.delete(server);
      down.forget(client); up.forget(server);
    };
    client.on('error', drop).on('close', drop);
    server.on('error', drop);
  });
  return new Promise((resolve) => proxy.listen(0, '127.0.0.1', () => resolve({
    port: proxy.address().port,
    moved: () => moved,
    close: () => { for (const s of sockets) s.destroy(); proxy.close(); },
  })));
}
