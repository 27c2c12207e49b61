// The search page through nginx in front of one and of three instances (Redis sessions, as
// scripts/run --instances starts them): a report, with no target.
import { startCluster } from '../tests/lib/cluster.mjs';
import { ownLoopbackAddress, PORTAL_PORT } from '../tests/lib/loopback.mjs';

// measure(url) runs wrk (warm-up and rounds) and returns { ours: { rps, p50, p99, errors } }.
export async function clusterRows({ build, catalog, path, measure }) {
  const address = await ownLoopbackAddress([PORTAL_PORT]);
  const results = [];
  for (const instances of [1, 3]) {
    const cluster = await startCluster({ address, buildDir: build, catalog, instances });
    try {
      const answer = await fetch(`${cluster.url}${path}`);
      await answer.arrayBuffer();
      if (answer.status !== 200) throw new Error(`${cluster.url}${path} answered ${answer.status}`);
      results.push({ instances, ...(await measure(`${cluster.url}${path}`)).ours });
    } finally {
      await cluster.stop();
    }
  }
  const one = results[0].rps;
  return results.map((r) => ({
    cells: [`search via nginx, ${r.instances} instance${r.instances > 1 ? 's' : ''}`, r.rps.toFixed(0), '1 instance',
      (r.rps / one).toFixed(2), r.p50.toFixed(2), r.p99.toFixed(2), 'report'],
    met: r.errors === 0, errors: r.errors,
  }));
}
