// Several portals behind nginx on one loopback address, as scripts/run --instances starts them:
// Redis, behind a password of this run, keeps the sessions, and the instances share the key of
// the pending sign-in and one graph file. nginx listens on <address>:8080, where the sign-in
// provider sends browsers back; Redis and the instances take free ports of the same address.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { appendFileSync, chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PORTAL_PORT } from './loopback.mjs';
import { makePortalWorkdir, repoRoot } from './portal_workdir.mjs';
import { startPostgres } from './postgres.mjs';
import { freePort, startProcess, stopProcess } from './processes.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Resolves once proc accepts connections on host:port (bounded wait).
async function waitForListener(proc, host, port, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (proc.exited) throw new Error(`${proc.name} exited (${proc.exitInfo}):\n${proc.tail.join('\n')}`);
    const up = await new Promise((resolvePromise) => {
      const socket = connect(port, host, () => { socket.destroy(); resolvePromise(true); });
      socket.once('error', () => resolvePromise(false));
    });
    if (up) return;
    await sleep(50);
  }
  throw new Error(`nothing listens on ${host}:${port} after ${timeoutMs} ms`);
}

// startCluster({ address, buildDir, catalog: 'host:port', secret, instances: 3, env })
//   -> { url, dir, graphFile, instances: [{ port, workdir, proc }], postgres, accessLog(),
//        stopInstance(i, signal), startInstance(i), stopRedis(), stop() }
// The instances keep users' own work in one PostgreSQL server of the cluster's own.
// secret: the sign-in provider's client secret (its issuer is http://<address>:5556/dex);
// env: more of the portals' layered settings (ZUSCOUT__...).
export async function startCluster({ address, buildDir, catalog, secret = '', instances = 3, env = {} }) {
  const dir = mkdtempSync(join(tmpdir(), 'zuscout-cluster-'));
  chmodSync(dir, 0o755);  // nginx's workers may run as another user
  const nginxDir = join(dir, 'nginx');
  mkdirSync(nginxDir, { mode: 0o755 });
  const graphFile = join(dir, 'shared', 'graph.xml');
  mkdirSync(join(dir, 'shared'));
  const cluster = { url: `http://${address}:${PORTAL_PORT}`, dir, graphFile, instances: [] };
  let redis = null, nginx = null, postgres = null;

  const redisPort = await freePort(address);
  const redisPassword = randomBytes(24).toString('base64url');
  const settings = {
    ZUSCOUT_REDIS_PASSWORD: redisPassword,
    'ZUSCOUT__ZU-CATALOG': catalog,
    'ZUSCOUT__OIDC-ISSUER-HOST': address,
    'ZUSCOUT__OIDC-REDIRECT-HOST': address,
    'ZUSCOUT__OIDC-CLIENT-SECRET': secret,
    'ZUSCOUT__OIDC-PENDING-KEY': randomBytes(32).toString('base64url'),
    'ZUSCOUT__GRAPH-FILE': graphFile,
    ...env,
  };

  cluster.startInstance = async (i) => {
    const instance = cluster.instances[i];
    instance.proc = await startProcess(`zuscout ${i}`, join(buildDir, 'zuscout'), [],
      { cwd: instance.workdir, env: settings, ready: /http server Running on/ });
    return instance.proc;
  };
  cluster.stopInstance = (i, signal = 'SIGTERM') => stopProcess(cluster.instances[i].proc, signal);
  cluster.accessLog = () => readFileSync(join(nginxDir, 'access.log'), 'utf8');
  cluster.stopRedis = () => stopProcess(redis);
  cluster.stop = async () => {
    await stopProcess(nginx);
    for (const instance of cluster.instances) await stopProcess(instance.proc);
    await stopProcess(redis);
    await postgres?.remove();
    for (const instance of cluster.instances) rmSync(instance.workdir, { recursive: true, force: true });
    rmSync(dir, { recursive: true, force: true });
  };

  try {
    redis = await startProcess('redis-server', 'redis-server',
      ['--bind', address, '--port', String(redisPort), '--dir', dir, '--save', '', '--appendonly', 'no',
       '--requirepass', redisPassword],
      { ready: /Ready to accept connections/ });
    postgres = await startPostgres({ address });
    cluster.postgres = postgres;
    settings.ZUSCOUT__DATABASE = postgres.url;
    for (let i = 0; i < instances; i++) {
      const port = await freePort(address);
      const workdir = makePortalWorkdir('zuscout-cluster-portal-', address, port);
      // nginx reaches the instances from a loopback address.
      appendFileSync(join(workdir, 'conf/app.conf'),
        `session_store = redis://${address}:${redisPort}/0\ntrusted_proxies = 127.0.0.0/8\n`);
      cluster.instances.push({ port, workdir, proc: null });
      await cluster.startInstance(i);
    }
    const conf = execFileSync(join(repoRoot, 'scripts/nginx-conf'),
      [nginxDir, repoRoot, `${address}:${PORTAL_PORT}`, ...cluster.instances.map((x) => `${address}:${x.port}`)], { encoding: 'utf8' });
    const confFile = join(nginxDir, 'nginx.conf');
    writeFileSync(confFile, conf);
    nginx = await startProcess('nginx', 'nginx',
      ['-c', confFile, '-p', nginxDir, '-e', join(nginxDir, 'error.log'), '-g', 'daemon off;'],
      { ready: null });
    await waitForListener(nginx, address, PORTAL_PORT);
    return cluster;
  } catch (e) {
    await cluster.stop();
    throw e;
  }
}
