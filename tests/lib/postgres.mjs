// A PostgreSQL server of a test's own: a fresh cluster in a temporary directory, on a free port
// of the test's loopback address, with the database "zuscout". initdb and the server refuse to
// run as root: then they run as nobody, who owns the directory.
import { execFileSync } from 'node:child_process';
import { chownSync, mkdtempSync, rmSync } from 'node:fs';
import { userInfo, tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort, startProcess, stopProcess } from './processes.mjs';

const BIN = '/usr/lib/postgresql/15/bin';
const asOwner = (program, args) => (process.getuid() === 0
  ? ['runuser', ['-u', 'nobody', '--', join(BIN, program), ...args]]
  : [join(BIN, program), args]);

// startPostgres({ address, durable: false }) -> { url, start(), stop(), remove() }: stop and
// start again keep the data, remove() stops the server and deletes it. Tests run without
// fsync; durable (for benchmarks) keeps the server's default of syncing each commit.
export async function startPostgres({ address, durable = false }) {
  const dir = mkdtempSync(join(tmpdir(), 'zuscout-postgres-'));
  if (process.getuid() === 0) {
    const nobody = Number(execFileSync('id', ['-u', 'nobody'], { encoding: 'utf8' }));
    chownSync(dir, nobody, Number(execFileSync('id', ['-g', 'nobody'], { encoding: 'utf8' })));
  } else {
    chownSync(dir, userInfo().uid, userInfo().gid);
  }
  const data = join(dir, 'data');
  execFileSync(...asOwner('initdb', ['-D', data, '-U', 'zuscout', '--auth=trust', '--no-sync',
    '--no-instructions', '-E', 'UTF8', '--locale=C']), { stdio: 'ignore' });
  const port = await freePort(address);
  const server = { url: `postgresql://zuscout@${address}:${port}/zuscout`, proc: null };
  server.start = async () => {
    server.proc = await startProcess('postgres', ...asOwner('postgres',
      ['-D', data, '-c', `listen_addresses=${address}`, '-p', String(port), '-k', dir,
       ...(durable ? [] : ['-c', 'fsync=off', '-c', 'full_page_writes=off'])]),
    { ready: /database system is ready to accept connections/ });
  };
  // pg_ctl waits until the server is gone (runuser may end before it); the process then too.
  server.stop = async () => {
    if (!server.proc || server.proc.exited) return;
    try {
      execFileSync(...asOwner('pg_ctl', ['-D', data, '-m', 'fast', '-w', 'stop']), { stdio: 'ignore' });
    } finally {
      await stopProcess(server.proc);
    }
  };
  server.remove = async () => {
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  };
  try {
    await server.start();
    execFileSync(join(BIN, 'createdb'), ['-h', address, '-p', String(port), '-U', 'zuscout', 'zuscout']);
  } catch (e) {
    await server.remove();
    throw e;
  }
  return server;
}
