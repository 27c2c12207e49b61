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

test('the kustomize base builds into objects that match their schemas', async () => {
  const { stdout } = await run('kubectl', ['kustomize', join(repoRoot, 'deploy/k8s')]);
  const objects = await objectsOf(stdout);
  const kinds = objects.map((o) => o.kind).sort();
  assert.deepEqual(kinds, ['ConfigMap', 'Deployment', 'Ingress', 'Namespace', 'PodDisruptionBudget', 'Secret', 'Service']);
  for (const object of objects) {
    const Model = await modelOf(object);
    assert.doesNotThrow(() => new Model(object).validate(), `${object.kind} ${object.metadata.name}`);
  }
  const example = await objectsOf(readFileSync(join(repoRoot, 'deploy/k8s/redis-example.yaml'), 'utf8'));
  for (const object of example) {
    const Model = await modelOf(object);
    assert.doesNotThrow(() => new Model(object).validate(), `${object.kind} ${object.metadata.name}`);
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
  // Every key the pods read from the secret is there.
  const secret = objects.find((o) => o.kind === 'Secret');
  for (const variable of portal.env) {
    const ref = variable.valueFrom?.secretKeyRef;
    if (ref) assert.ok(ref.key in secret.stringData, ref.key);
  }
  const budget = objects.find((o) => o.kind === 'PodDisruptionBudget');
  assert.ok(budget.spec.minAvailable < deployment.spec.replicas);
  assert.deepEqual(budget.spec.selector.matchLabels, deployment.spec.selector.matchLabels);
});
