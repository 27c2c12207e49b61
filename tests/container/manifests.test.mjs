// The Kubernetes manifests, checked offline: kustomize builds the base, every object matches the
// Kubernetes schema of its kind, and the portal's pods are probed, drained and unprivileged.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { parseAllDocuments } from 'yaml';
import { repoRoot } from '../lib/portal_workdir.mjs';

const run = promisify(execFile);

// The model class of an object's kind, from the package of its API group and version.
async function modelOf({ apiVersion, kind }) {
  const [group, version] = apiVersion.includes('/') ? apiVersion.split('/') : ['', apiVersion];
  const groupPath = { '': 'v1', apps: 'apps/v1', policy: 'policy/v1', 'networking.k8s.io': 'networking.k8s.io/v1' }[group];
  assert.ok(groupPath && groupPath.endsWith(version), `no schema known for ${apiVersion}`);
  const models = await import(`kubernetes-models/${groupPath}`);
  assert.ok(models[kind], `no schema for ${kind} in ${apiVersion}`);
  return models[kind];
}

async function objectsOf(yamlText) {
  return parseAllDocuments(yamlText).map((d) => d.toJS()).filter(Boolean);
}

// The outside services' examples, beside the base.
const EXAMPLES = ['redis-example.yaml', 'postgres-example.yaml'];
const exampleObjects = (name) => objectsOf(readFileSync(join(repoRoot, 'deploy/k8s', name), 'utf8'));

// The keys of the objects' environment references that are missing from the base's objects.
function missingReferences(containers, objects) {
  const missing = [];
  for (const variable of containers.flatMap((c) => c.env ?? [])) {
    const { secretKeyRef: secret, configMapKeyRef: config } = variable.valueFrom ?? {};
    const [kind, ref] = secret ? ['Secret', secret] : config ? ['ConfigMap', config] : [];
    if (!ref) continue;
    const source = objects.find((o) => o.kind === kind && o.metadata.name === ref.name);
    if (!source || !(ref.key in (source.stringData ?? source.data ?? {}))) missing.push(`${kind} ${ref.name} ${ref.key}`);
  }
  return missing;
}

test('the kustomize base builds into objects that match their schemas', async () => {
  const { stdout } = await run('kubectl', ['kustomize', join(repoRoot, 'deploy/k8s')]);
  const objects = await objectsOf(stdout);
  const kinds = objects.map((o) => o.kind).sort();
  assert.deepEqual(kinds, ['ConfigMap', 'Deployment', 'Ingress', 'Namespace', 'PodDisruptionBudget', 'Secret', 'Service']);
  for (const object of objects) {
    const Model = await modelOf(object);
    assert.doesNotThrow(() => new Model(object).validate(), `${object.kind} ${object.metadata.name}`);
  }
  for (const name of EXAMPLES) {
    for (const object of await exampleObjects(name)) {
      const Model = await modelOf(object);
      assert.doesNotThrow(() => new Model(object).validate(), `${name}: ${object.kind} ${object.metadata.name}`);
    }
  }
});

test('the portal pods are probed, drained before they stop, and run without privileges', async () => {
  const { stdout } = await run('kubectl', ['kustomize', join(repoRoot, 'deploy/k8s')]);
  const objects = await objectsOf(stdout);
  const deployment = objects.find((o) => o.kind === 'Deployment');
  const pod = deployment.spec.template.spec;
  const [portal] = pod.containers;
  assert.equal(portal.livenessProbe.httpGet.path, '/healthz');
  assert.equal(portal.startupProbe.httpGet.path, '/healthz');
  assert.equal(portal.readinessProbe.httpGet.path, '/readyz');
  // After SIGTERM the pod serves on while endpoints update (shutdown_delay), then drains
  // (shutdown_timeout): both within the grace period.
  const conf = objects.find((o) => o.kind === 'ConfigMap').data['app.conf'];
  const drain = Number(conf.match(/^shutdown_timeout = (\d+)$/m)[1]);
  const pause = Number(conf.match(/^shutdown_delay = (\d+)$/m)?.[1]);
  assert.ok(pause > 0, 'a pause before the drain while endpoints update');
  assert.ok(pod.terminationGracePeriodSeconds > drain + pause);
  assert.equal(pod.securityContext.runAsNonRoot, true);
  assert.equal(portal.securityContext.allowPrivilegeEscalation, false);
  assert.ok(portal.resources.requests && portal.resources.limits.memory);
  // Every key the pods and the examples read from the secret and the ConfigMap is there.
  assert.deepEqual(missingReferences(pod.containers, objects), []);
  for (const name of EXAMPLES) {
    const workloads = (await exampleObjects(name)).filter((o) => o.kind === 'StatefulSet');
    assert.deepEqual(missingReferences(workloads.flatMap((w) => w.spec.template.spec.containers), objects), [], name);
  }
  const budget = objects.find((o) => o.kind === 'PodDisruptionBudget');
  assert.ok(budget.spec.minAvailable < deployment.spec.replicas);
  assert.deepEqual(budget.spec.selector.matchLabels, deployment.spec.selector.matchLabels);
});

test('the pods share the database from the ConfigMap, its password from the secret as libpq reads it', async () => {
  const { stdout } = await run('kubectl', ['kustomize', join(repoRoot, 'deploy/k8s')]);
  const objects = await objectsOf(stdout);
  const [portal] = objects.find((o) => o.kind === 'Deployment').spec.template.spec.containers;
  const env = Object.fromEntries(portal.env.map((v) => [v.name, v.valueFrom]));
  // From the environment, as the image's own SQLite default is: search.json would lie beneath it.
  assert.deepEqual(env.ZUSCOUT__DATABASE, { configMapKeyRef: { name: 'zuscout-conf', key: 'database' } });
  const url = new URL(objects.find((o) => o.kind === 'ConfigMap').data.database);
  assert.equal(url.protocol, 'postgresql:');
  assert.equal(url.password, '', 'no password in the URL');
  assert.ok(!url.searchParams.has('password'), 'no password in the URL');
  assert.deepEqual(env.PGPASSWORD, { secretKeyRef: { name: 'zuscout-keys', key: 'database-password' } });
  // The example answers at the URL's host and port, with the same secret's password.
  const example = await exampleObjects('postgres-example.yaml');
  const service = example.find((o) => o.kind === 'Service');
  assert.equal(url.hostname, `${service.metadata.name}.zuscout.svc.cluster.local`);
  assert.equal(Number(url.port), service.spec.ports[0].port);
  const [server] = example.find((o) => o.kind === 'StatefulSet').spec.template.spec.containers;
  const password = server.env.find((v) => v.name === 'POSTGRES_PASSWORD').valueFrom.secretKeyRef;
  assert.deepEqual(password, env.PGPASSWORD.secretKeyRef);
});
