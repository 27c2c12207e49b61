// A Docker engine of the test's own: its own state, sockets and pid file, no bridge and no
// packet filtering (every container shares the host's network and binds loopback only), so it
// sits beside any other engine on the machine and leaves nothing behind but its image cache.
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from '../lib/portal_workdir.mjs';

const run = promisify(execFile);
const START_ATTEMPTS = 60;

// Root is needed for the engine; others go through sudo without a password prompt.
export const asRoot = (command, args) =>
  process.getuid?.() === 0 ? [command, args] : ['sudo', ['-n', command, ...args]];

export async function startDockerEngine(stateDir) {
  mkdirSync(stateDir, { recursive: true });
  // Socket paths have a short limit: the engine's sockets go to a short temporary folder.
  const execRoot = mkdtempSync(join(tmpdir(), 'zd-'));
  const socket = join(execRoot, 'docker.sock');
  const pidFile = join(execRoot, 'docker.pid');
  const [command, args] = asRoot('dockerd', [
    '--bridge=none', '--iptables=false', '--ip6tables=false', '--ip-masq=false',
    '--data-root', stateDir, '--exec-root', join(execRoot, 'exec'),
    '--host', `unix://${socket}`, '--pidfile', pidFile,
  ]);
  const log = [];
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  for (const stream of [child.stdout, child.stderr]) {
    stream.on('data', (d) => { log.push(String(d)); if (log.length > 50) log.shift(); });
  }
  const env = { ...process.env, DOCKER_HOST: `unix://${socket}` };
  const engine = {
    env,
    async docker(...dockerArgs) {
      const { stdout } = await run('docker', dockerArgs, { env, maxBuffer: 64 << 20 });
      return stdout.trim();
    },
    async stop() {
      let pid = null;
      try { pid = readFileSync(pidFile, 'utf8').trim(); } catch { /* never started */ }
      if (pid) {
        const [killCommand, killArgs] = asRoot('kill', ['-TERM', pid]);
        await run(killCommand, killArgs).catch(() => {});
      }
      if (child.exitCode === null) await new Promise((r) => child.once('exit', r));
      // The engine leaves its network namespace file mounted.
      const mounts = readFileSync('/proc/self/mounts', 'utf8').split('\n')
        .map((line) => line.split(' ')[1]).filter((point) => point?.startsWith(execRoot));
      for (const point of mounts.reverse()) {
        const [umountCommand, umountArgs] = asRoot('umount', ['-l', point]);
        await run(umountCommand, umountArgs).catch(() => {});
      }
      rmSync(execRoot, { recursive: true, force: true });
    },
  };
  for (let i = 0; i < START_ATTEMPTS; i++) {
    if (child.exitCode !== null) break;
    try {
      await engine.docker('version', '--format', '{{.Server.Version}}');
      return engine;
    } catch {
      await new Promise((r) => setTimeout(r, 500));
    }
  }
  await engine.stop();
  throw new Error(`dockerd did not start:\n${log.join('')}`);
}

// The base image from the Debian mirror, then the portal's image from the repository as
// tagged; JOBS bounds the build's compile jobs.
export async function buildPortalImage(engine, tag) {
  await run(join(repoRoot, 'scripts/container-base'), [], { env: engine.env });
  await engine.docker('build', '--network', 'host', '--build-arg', `JOBS=${process.env.JOBS ?? ''}`,
    '-f', 'deploy/Containerfile', '-t', tag, repoRoot);
}
