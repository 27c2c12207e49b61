// A sign-in provider that is not at http://<host>:5556/dex: on a port of its own and under a
// path such as Keycloak's /realms/<name>, named to the portal by its whole issuer URL.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { stackAndBrowser, watchPage } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true, provider: true, providerPath: '/realms/research' });

test('a provider at an issuer URL with a path, on another port, signs a user in', async () => {
  const { stack } = env;
  const issuer = new URL(stack.providerUrl);
  assert.notEqual(issuer.port, '5556');
  const context = await env.browser.newContext();
  await context.route((url) => url.hostname !== stack.address, (route) => route.abort());
  const page = await context.newPage();
  const problems = watchPage(page);
  await page.goto(`${stack.portalUrl}/oidc?next=/user`);
  await page.waitForURL((url) => url.href.startsWith(`${stack.providerUrl}/interaction/`));
  await page.fill('input[name="login"]', 'carol');
  await page.fill('input[name="password"]', 'any password');
  await page.click('button[type="submit"]');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.waitForURL(`${stack.portalUrl}/user`);
  assert.equal((await page.locator('#login-address').textContent()).trim(), 'carol@example.org');
  // The provider's own pages may miss assets of theirs; the portal's must not.
  assert.deepEqual(problems.filter((p) => p.includes(stack.portalUrl)), []);
  await context.close();
});
