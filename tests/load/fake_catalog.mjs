// A catalog that answers badly: every connection gets the next of several broken answers
// (garbage, a truncated body, no HTTP at all, a hang-up, a 500, JSON of the wrong shape),
// then is closed. Usage: node fake_catalog.mjs [--address 127.x.y.z] --port N
import { createServer, isIPv4 } from 'node:net';
import { randomBytes } from 'node:crypto';

const option = (name) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : undefined; };
const address = option('--address') ?? '127.0.0.1';
const port = Number(option('--port'));
if (!Number.isInteger(port) || port < 1 || port > 65535 || !isIPv4(address) || !address.startsWith('127.')) {
  console.error('usage: node fake_catalog.mjs [--address 127.x.y.z] --port N (1-65535)');
  process.exit(2);
}

const head = (status, length, type = 'application/json') =>
  `HTTP/1.1 ${status}\r\nContent-Type: ${type}\r\nContent-Length: ${length}\r\nConnection: close\r\n\r\n`;

const answers = [
  (s) => { const body = randomBytes(200).toString('latin1'); s.end(head('200 OK', Buffer.byteLength(body, 'latin1')) + body, 'latin1'); },
  (s) => { s.write(head('200 OK', 4000) + '[{"ID":"data-argo-floats","name":"Ar'); s.destroy(); },
  (s) => s.end('this is not HTTP at all\r\n\r\n'),
  (s) => s.destroy(),
  (s) => { const body = 'internal trouble'; s.end(head('500 Internal Server Error', body.length, 'text/plain') + body); },
  (s) => { const body = '{"ID": 17, "Data": "not a list"'; s.end(head('200 OK', body.length) + body); },
];

let next = 0;
const server = createServer((socket) => {
  socket.on('error', () => {});
  let seen = '';
  const answer = answers[next++ % answers.length];
  const onData = (chunk) => {
    seen += chunk.toString('latin1');
    if (!seen.includes('\r\n\r\n')) return;
    socket.off('data', onData);
    answer(socket);
  };
  socket.on('data', onData);
  socket.setTimeout(10000, () => socket.destroy());
});
server.listen(port, address, () => console.log(`fake catalog listening on http://${address}:${port}`));
process.on('SIGTERM', () => process.exit(0));
