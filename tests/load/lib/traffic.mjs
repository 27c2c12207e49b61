// The mixed traffic: every route of the portal with the statuses it may answer, sent by a
// bounded number of workers.
import http from 'node:http';
import { connect } from 'node:net';
import { validGraphs, rejectedGraphs, saveBody, badEscapeBody } from './graphs.mjs';
import { plainPages } from '../../lib/pages.mjs';

const form = { 'content-type': 'application/x-www-form-urlencoded' };
const pick = (list) => list[Math.floor(Math.random() * list.length)];
const ids = {
  computing: ['comp-ocean-forecast', 'comp-genome-align', 'comp-image-segment'],
  data: ['data-argo-floats', 'data-sst-daily', 'data-sentinel-2'],
  datacenter: ['dc-nordlicht', 'dc-alpine', 'dc-helix'],
  storage: ['stor-nch-parallel', 'stor-nch-archive', 'stor-arc-object'],
};
const detailsPath = () => {
  const type = pick(Object.keys(ids));
  return `/details/${type}/${Math.random() < 0.8 ? pick(ids[type]) : 'no-such-id'}`;
};

// name, statuses allowed, what to send; `needs` names the service the route calls and the
// status it must give while that service is healthy; `raw` sends the bytes as they are.
export const routes = [
  // Verb routes define only Get, so HEAD there is 405; declared actions take any method.
  { name: 'HEAD /', allowed: [200], make: () => ({ method: 'HEAD', path: '/' }) },
  { name: 'HEAD /item/add', allowed: [200], make: () => ({ method: 'HEAD', path: '/item/add' }) },
  { name: 'HEAD /static', allowed: [200], make: () => ({ method: 'HEAD', path: '/static/css/site.css' }) },
  { name: 'GET /search', allowed: [200, 502], needs: ['catalog', 200],
    make: () => ({ path: `/search?q=${pick(['', 'ocean', 'genome', 'a%20b', '%3Cscript%3E', 'zz'])}` }) },
  { name: 'GET /details', allowed: [200, 404, 502], make: () => ({ path: detailsPath() }) },
  { name: 'POST /details', allowed: [303, 502], make: () => ({ method: 'POST', path: detailsPath().replace('no-such-id', 'data-argo-floats'), headers: form, body: '' }) },
  { name: 'GET /details/unknown-type', allowed: [404], make: () => ({ path: '/details/teapot/1' }) },
  { name: 'GET /workspace', allowed: [200, 502], make: () => ({ path: '/workspace' }) },
  { name: 'GET /api/v1 record', allowed: [200, 404, 502], make: () => ({ path: detailsPath().replace('/details/', '/api/v1/') }) },
  { name: 'GET /api/v1/search', allowed: [200, 502], needs: ['catalog', 200],
    make: () => ({ path: `/api/v1/search?q=${pick(['', 'ocean', 'a%20b'])}&${pick(['kind=data', 'sort=name', 'page=9', 'per_page=7'])}` }) },
  { name: 'GET /api/v1/workspace', allowed: [200, 502], make: () => ({ path: '/api/v1/workspace' }) },
  { name: 'GET /sitemap.xml', allowed: [200, 502], make: () => ({ path: '/sitemap.xml' }) },
  { name: 'GET /robots.txt', allowed: [200], make: () => ({ path: '/robots.txt' }) },
  { name: 'GET /login', allowed: [200], make: () => ({ path: '/login' }) },
  { name: 'GET /user', allowed: [302], make: () => ({ path: '/user' }) },
  // A provider that cannot be reached is the portal's gateway failing: 502.
  { name: 'GET /oidc', allowed: [302, 502], needs: ['provider', 302], make: () => ({ path: '/oidc' }) },
  { name: 'GET /oidc-callback', allowed: [400], make: () => ({ path: '/oidc-callback?state=x&code=y' }) },
  { name: 'POST /workflow/save valid', allowed: [200], graph: () => pick(validGraphs) },
  { name: 'POST /workflow/save rejected', allowed: [400], graph: () => pick(rejectedGraphs) },
  { name: 'POST /workflow/save bad escape', allowed: [400], make: () => ({ method: 'POST', path: '/workflow/save', headers: form, body: badEscapeBody }) },
  { name: 'GET /static', allowed: [200], make: () => ({ path: pick(['/static/css/site.css', '/static/js/workflow/canvas.js', '/static/favicon.ico']) }) },
  { name: 'GET /static not modified', allowed: [304],
    make: () => ({ path: '/static/favicon.ico', headers: { 'if-modified-since': new Date(Date.now() + 86400000).toUTCString() } }) },
  { name: 'GET /static missing or outside', allowed: [400, 404],
    make: () => ({ path: pick(['/static/nope.css', '/static/../conf/app.conf', '/static/%2e%2e/conf/app.conf', '/static/css/../../conf/app.conf']) }),
    check: (r) => (/port\s*=/.test(r.body) ? 'served a file outside static/' : null) },
  ...plainPages.map(({ path }) => ({ name: `GET ${path}`, allowed: [200], make: () => ({ path }) })),
  { name: 'GET unknown path', allowed: [404], make: () => ({ path: pick(['/nope', '/search/deeper/x', '/wp-admin.php', '/%E2%82%AC']) }) },
  { name: 'odd methods', allowed: [405], make: () => ({ method: pick(['DELETE', 'PATCH', 'OPTIONS', 'PUT', 'TRACE', 'PROPFIND']), path: pick(['/', '/search', '/login', '/map']) }) },
  { name: 'unknown method', allowed: [405], raw: () => `BREW / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n` },
  { name: 'body too large', allowed: [413],
    raw: () => 'POST /workflow/save HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000000\r\n\r\n' },
  { name: 'unknown coding', allowed: [501], raw: () => 'POST /search HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: gzip\r\n\r\n' },
  // Never written: a graph.xml that held it would match no save sent.
  { name: 'POST /workflow/save cross-site', allowed: [403],
    make: () => ({ method: 'POST', path: '/workflow/save', headers: { ...form, 'Sec-Fetch-Site': 'cross-site' }, body: saveBody('<mxGraphModel><root/></mxGraphModel>') }) },
  { name: 'smuggling', allowed: [400],
    raw: () => pick([
      'POST /search HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n',
      'POST /search HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nabcd',
    ]) },
];

// One exchange with target { host, port } over a pooled keep-alive connection; resolves
// { status, body } or { error }.
export function send(agent, { host, port }, { method = 'GET', path, headers = {}, body }, timeoutMs) {
  return new Promise((resolve) => {
    const req = http.request({ host, port, method, path, headers, agent, timeout: timeoutMs }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks).toString('latin1') }));
      res.on('error', (e) => resolve({ error: e.message }));
    });
    req.on('timeout', () => req.destroy(new Error(`no answer within ${timeoutMs} ms`)));
    req.on('error', (e) => resolve({ error: e.message }));
    req.end(body);
  });
}

// Sends bytes as they are on a connection of their own and reads the status of the answer.
export function sendRaw({ host, port }, bytes, timeoutMs) {
  return new Promise((resolve) => {
    const socket = connect(port, host);
    let seen = '';
    let done = false;
    const finish = (result) => { if (!done) { done = true; socket.destroy(); resolve(result); } };
    socket.setTimeout(timeoutMs, () => finish({ error: `no answer within ${timeoutMs} ms` }));
    socket.on('connect', () => socket.write(bytes));
    socket.on('data', (c) => {
      seen += c.toString('latin1');
      const m = seen.match(/^HTTP\/1\.[01] (\d{3}) /);
      if (m) finish({ status: Number(m[1]), body: '' });
    });
    socket.on('error', (e) => finish({ error: e.message }));
    socket.on('end', () => finish({ error: 'closed without an answer' }));
  });
}

// Runs one request of a route; returns what it recorded.
export async function exercise(route, { agent, target, timeoutMs, onGraph }) {
  const started = Date.now();
  let result;
  if (route.raw) {
    result = await sendRaw(target, route.raw(), timeoutMs);
  } else if (route.graph) {
    const xml = route.graph();
    // Before sending: the file may change even when the answer is lost. A rejected graph never
    // reaches the file, so a read that finds one fails.
    if (route.allowed.includes(200)) onGraph(xml);
    result = await send(agent, target, { method: 'POST', path: '/workflow/save', headers: form, body: saveBody(xml) }, timeoutMs);
  } else {
    result = await send(agent, target, route.make(), timeoutMs);
  }
  return { route, started, ended: Date.now(), ...result, problem: result.error ? null : route.check?.(result) ?? null };
}
