// Sign-in in a real browser: the login page, the demo provider's login screen, and back to the
// user page with the address; a second sign-in as someone else replaces it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startStack, launchBrowser, watchPage, artifactPath } from './lib/stack.mjs';

let stack;
let browser;
before(async () => {
  stack = await startStack({ catalog: false, provider: true });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await stack?.stop();
});

// A browser context that reaches nothing but this stack (the provider's pages ask for web fonts).
async function loopbackContext() {
  const context = await browser.newContext();
  await context.route((url) => url.hostname !== stack.address, (route) => route.abort());
  return context;
}

// On the provider's screens: log in with any password, then allow the portal's request.
async function loginAtProvider(page, login) {
  await page.waitForURL((url) => url.href.startsWith(`${stack.providerUrl}/interaction/`));
  await page.fill('input[name="login"]', login);
  await page.fill('input[name="password"]', 'any password');
  await page.click('button[type="submit"]');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.waitForURL(`${stack.portalUrl}/user`);
}

const portalProblems = (problems) => problems.filter((p) => p.includes(stack.portalUrl));

test('signing in from the login page shows the address on the user page', async () => {
  const context = await loopbackContext();
  const page = await context.newPage();
  const problems = watchPage(page);

  const guarded = await page.goto(`${stack.portalUrl}/user`);
  assert.equal(new URL(page.url()).pathname, '/login', 'not signed in: sent to the login page');
  assert.equal(guarded.status(), 200);

  await page.locator('main').getByRole('link', { name: 'Sign in', exact: true }).click();
  await loginAtProvider(page, 'alice');

  assert.equal((await page.locator('h1').first().textContent()).trim(), 'Your account');
  assert.equal((await page.locator('#login-address').textContent()).trim(), 'alice@example.org');
  const cookie = (await context.cookies(stack.portalUrl)).find((c) => c.name === 'zuscoutsession');
  assert.ok(cookie?.httpOnly, 'the session cookie is HTTP-only');
  assert.deepEqual(portalProblems(problems), []);
  await page.screenshot({ path: artifactPath('user.png'), fullPage: true });
  await context.close();
});

test('signing in again as another user replaces the address', async () => {
  const context = await loopbackContext();
  const page = await context.newPage();
  await page.goto(`${stack.portalUrl}/login`);
  await page.locator('main').getByRole('link', { name: 'Sign in', exact: true }).click();
  await loginAtProvider(page, 'alice@uni.example');
  assert.equal((await page.locator('#login-address').textContent()).trim(), 'alice@uni.example');

  // Sign out at the provider, so that it asks who is signing in next time.
  await page.goto(`${stack.providerUrl}/session/end`);
  await page.getByRole('button', { name: 'Yes, sign me out' }).click();
  await page.waitForLoadState();

  await page.goto(`${stack.portalUrl}/user`);
  await page.getByRole('link', { name: 'sign in again' }).click();
  await loginAtProvider(page, 'bob');
  assert.equal((await page.locator('#login-address').textContent()).trim(), 'bob@example.org');
  assert.doesNotMatch(await page.content(), /alice@uni\.example/);
  await context.close();
});

test('the portal never prints an ID token', () => {
  const out = stack.output();
  assert.doesNotMatch(out, /eyJ[\w-]+\.eyJ[\w-]+\.[\w-]+/, 'no JWT in the portal output');
  assert.doesNotMatch(out, /^oidc:|^oauth2:/m, 'no sign-in errors');
});
