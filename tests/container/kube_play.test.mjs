// The Kubernetes base played by podman on this host: its Deployment and ConfigMap as kustomize
// builds them, in a variant with the host's network on a loopback address of the test's own, run
// by a podman of the test's own (its own storage and settings). The pod starts with the base's
// security context, mounts, environment and probes, serves, writes its volume, and stops with 0.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { parseAllDocuments, stringify } from 'yaml';
import { ownLoopbackAddress } from '../lib/loopback.mjs';
import { repoRoot } from '../lib/portal_workdir.mjs';
import { asRoot, buildPortalImage, startDockerEngine } from './docker_engine.mjs';
import { waitForOk } from './wait_for_ok.mjs';

const run = promisify(execFile);
const IMAGE = 'zuscout:latest';  // the name the base's kustomization gives
const PORT = 8080;
const buildDir = process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build');
let engine, dir, address, podman, variantFile;

// The hard limit of a resource, from /proc/self/limits ("Max open files  20000  20000  files").
function hardLimit(name) {
  const line = readFileSync('/proc/self/limits', 'utf8').split('\n').find((l) => l.startsWith(name));
  const hard = line.slice(name.length).trim().split(/\s+/)[1];
  return hard === 'unlimited' ? Infinity : Number(hard);
}

// The base for one podman host: the Deployment and ConfigMap only (a Service, Ingress, budget and
// namespace mean nothing there), the pod on the host's network with the portal on `address`, no
// Redis (memory sessions) and SQLite on the pod's volume.
function hostNetworkVariant(objects) {
  const kept = objects.filter((o) => o.kind === 'Deployment' || o.kind === 'ConfigMap');
  for (const object of kept) delete object.metadata.namespace;
  const conf = kept.find((o) => o.kind === 'ConfigMap').data;
  conf['app.conf'] = `address = ${address}\n` +
    conf['app.conf'].replace(/^session_store = .*\n/m, '').replace(/^session_secure = .*\n/m, '');
  conf.database = 'sqlite:/var/lib/zuscout/zuscout.db';
  const pod = kept.find((o) => o.kind === 'Deployment').spec.template.spec;
  pod.hostNetwork = true;
  for (const container of pod.containers) {
    // podman maps a containerPort to the host, which its host network refuses; probes name it.
    const named = Object.fromEntries(container.ports.map((p) => [p.name, p.containerPort]));
    delete container.ports;
    for (const probe of ['startupProbe', 'livenessProbe', 'readinessProbe']) {
      const get = container[probe].httpGet;
      get.port = named[get.port] ?? get.port;
    }
  }
  return kept;
}

before(async () => {
  engine = await startDockerEngine(join(buildDir, 'container-engine'));
  await buildPortalImage(engine, IMAGE);
  address = await ownLoopbackAddress([PORT]);
  dir = mkdtempSync(join(tmpdir(), 'zuscout-podman-'));
  // The engine's settings for this host: rlimits within the hard limits, which a container may
  // not raise without CAP_SYS_RESOURCE (podman's defaults are higher; conmon runs the runtime
  // with at most 32768 processes); no systemd to ask; its state and locks in the test's folder,
  // apart from any other podman's.
  const nproc = Math.min(hardLimit('Max processes'), 32768);
  const nofile = Math.min(hardLimit('Max open files'), 1048576);
  writeFileSync(join(dir, 'containers.conf'),
    `[containers]\ndefault_ulimits = ["nofile=${nofile}:${nofile}", "nproc=${nproc}:${nproc}"]\n` +
    `[engine]\ncgroup_manager = "cgroupfs"\nevents_logger = "file"\nlock_type = "file"\n` +
    `tmp_dir = "${join(dir, 'tmp')}"\n`);
  const storage = ['--root', join(dir, 'root'), '--runroot', join(dir, 'run'), '--storage-driver', 'overlay'];
  // Rootful, as the engine; env sets the settings' file, which sudo would not pass on.
  const [command, prefix] = asRoot('env', [`CONTAINERS_CONF=${join(dir, 'containers.conf')}`, 'podman', ...storage]);
  podman = async (...args) => (await run(command, [...prefix, ...args], { maxBuffer: 64 << 20 })).stdout.trim();
  const saved = join(dir, 'image.tar');
  await engine.docker('save', '-o', saved, IMAGE);
  await podman('load', '-i', saved);

  const { stdout } = await run('kubectl', ['kustomize', join(repoRoot, 'deploy/k8s')]);
  const objects = parseAllDocuments(stdout).map((d) => d.toJS()).filter(Boolean);
  // podman 4.3 reads a secret that a pod names from its own store, as a JSON map of base64 values.
  const secret = objects.find((o) => o.kind === 'Secret');
  const values = Object.fromEntries(Object.entries(secret.stringData).map(([k, v]) => [k, Buffer.from(v).toString('base64')]));
  writeFileSync(join(dir, 'secret.json'), JSON.stringify(values));
  await podman('secret', 'create', secret.metadata.name, join(dir, 'secret.json'));
  variantFile = join(dir, 'variant.yaml');
  writeFileSync(variantFile, hostNetworkVariant(objects).map((o) => stringify(o)).join('---\n'));
});

after(async () => {
  // Only what this podman made: its pod, secret and images, then its storage with the folder.
  if (podman) {
    await podman('kube', 'down', variantFile).catch(() => {});
    await podman('secret', 'rm', '--all').catch(() => {});
    await podman('rmi', '--all', '--force').catch(() => {});
  }
  await engine?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test('the played pod serves without privileges, writes its volume, and stops with 0', async () => {
  await podman('kube', 'play', variantFile);
  const base = `http://${address}:${PORT}`;
  await waitForOk(`${base}/readyz`);
  // podman names a pod's container <pod>-<container>.
  const name = (await podman('ps', '--format', '{{.Names}}')).split('\n').find((n) => n.endsWith('-zuscout'));
  assert.ok(name, 'the portal container runs');
  assert.equal(await podman('exec', name, 'id', '-u'), '10001');
  // The ConfigMap and the secret reached the environment; the root file system is read-only.
  assert.equal(await podman('exec', name, 'printenv', 'ZUSCOUT__DATABASE'), 'sqlite:/var/lib/zuscout/zuscout.db');
  assert.equal(await podman('exec', name, 'printenv', 'PGPASSWORD'), 'replace-me');
  await assert.rejects(podman('exec', name, 'touch', '/opt/zuscout/written'), /Read-only file system/);
  for (const path of ['/', '/healthz', '/login', '/static/css/site.css']) {
    const r = await fetch(base + path);
    await r.arrayBuffer();
    assert.equal(r.status, 200, path);
  }
  const saved = await fetch(`${base}/workflow/save`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', Origin: base },
    body: 'xml=' + encodeURIComponent('<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>'),
  });
  assert.equal(saved.status, 200, 'the graph lands on the pod volume');

  await podman('stop', '--time', '40', name);
  assert.equal(await podman('inspect', '--format', '{{.State.ExitCode}}', name), '0');
});
