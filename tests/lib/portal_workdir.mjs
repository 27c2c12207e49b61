// A working directory of the portal's own: the deployment folders linked from the repository
// and a conf/app.conf binding one address, so graph.xml and friends land in a fresh place.
import { existsSync, mkdirSync, mkdtempSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

export function makePortalWorkdir(prefix, address, port) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  for (const name of ['views', 'static', 'swagger']) {
    if (existsSync(join(repoRoot, name))) symlinkSync(join(repoRoot, name), join(dir, name));
  }
  // The compiled message catalogs come from the build.
  const catalogs = join(process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build'), 'locale');
  if (existsSync(catalogs)) symlinkSync(catalogs, join(dir, 'locale'));
  mkdirSync(join(dir, 'conf'));
  writeFileSync(join(dir, 'conf/app.conf'), `address = ${address}\nport = ${port}\n`);
  return dir;
}
