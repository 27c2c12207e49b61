// A loopback address of a test's own. The sign-in flow fixes the portal's port (8080) and the
// provider's (5556), so tests that run beside each other, or beside scripts/run, part by
// address instead: all of 127.0.0.0/8 is loopback on Linux.
import { createServer } from 'node:net';

export const PORTAL_PORT = 8080;
export const PROVIDER_PORT = 5556;

const ATTEMPTS = 20;

// Resolves whether host:port could be bound a moment ago.
function canBind(host, port) {
  return new Promise((resolvePromise) => {
    const server = createServer();
    server.once('error', () => resolvePromise(false));
    server.listen(port, host, () => server.close(() => resolvePromise(true)));
  });
}

// 127.x.y.z with x, y, z in 1-254: never 127.0.0.1, which scripts/run and people use.
function randomLoopbackAddress() {
  const octet = () => 1 + Math.floor(Math.random() * 254);
  return `127.${octet()}.${octet()}.${octet()}`;
}

// An address of 127.0.0.0/8 on which every one of `ports` was free when checked.
export async function ownLoopbackAddress(ports) {
  const tried = [];
  for (let i = 0; i < ATTEMPTS; i++) {
    const address = randomLoopbackAddress();
    let free = true;
    for (const port of ports) free = free && (await canBind(address, port));
    if (free) return address;
    tried.push(address);
  }
  throw new Error(`ports ${ports.join(', ')} were taken on every loopback address tried (${tried.join(', ')}); ` +
    'does something listen on all interfaces there?');
}
