// Sign-in in a real browser against the demo provider: from the login page to the user page;
// from a search results page back to the same page with the address in the header; signing
// out here and at the provider, back to that page; cancelling at the provider.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { watchPage, artifactPath, stackAndBrowser } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true, provider: true });

// A browser context that reaches nothing but this stack (the provider's pages ask for web fonts).
async function loopbackContext() {
  const context = await env.browser.newContext();
  await context.route((url) => url.hostname !== env.stack.address, (route) => route.abort());
  return context;
}

const atProvider = (url) => url.href.startsWith(`${env.stack.providerUrl}/interaction/`);

// On the provider's screens: log in with any password, then allow the portal's request.
async function loginAtProvider(page, login, landing = `${env.stack.portalUrl}/user`) {
  await page.waitForURL(atProvider);
  await page.fill('input[name="login"]', login);
  await page.fill('input[name="password"]', 'any password');
  await page.click('button[type="submit"]');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.waitForURL(landing);
}

const header = (page) => page.locator('header.site-header');
const signedInAs = (page) => header(page).locator('.signed-in-as');

// Through the header's account menu: sign out here, then confirm at the provider, which sends
// the browser back to the page it signed out from.
async function signOut(page) {
  const from = page.url();
  await header(page).locator('#account-menu').click();
  await header(page).getByRole('button', { name: 'Sign out' }).click();
  await page.waitForURL((url) => url.href.startsWith(`${env.stack.providerUrl}/session/end`));
  await page.getByRole('button', { name: 'Yes, sign me out' }).click();
  await page.waitForURL(from);
}

const portalProblems = (problems) => problems.filter((p) => p.includes(env.stack.portalUrl));

test('signing in from the login page shows the address on the user page', async () => {
  const context = await loopbackContext();
  const page = await context.newPage();
  const problems = watchPage(page);

  const guarded = await page.goto(`${env.stack.portalUrl}/user`);
  assert.equal(new URL(page.url()).pathname, '/login', 'not signed in: sent to the login page');
  assert.equal(guarded.status(), 200);

  await page.locator('main').getByRole('link', { name: 'Sign in', exact: true }).click();
  await loginAtProvider(page, 'alice');

  assert.equal((await page.locator('h1').first().textContent()).trim(), 'Your account');
  assert.equal((await page.locator('#login-address').textContent()).trim(), 'alice@example.org');
  assert.equal((await page.locator('#login-subject').textContent()).trim(), 'alice');
  const cookie = (await context.cookies(env.stack.portalUrl)).find((c) => c.name === 'zuscoutsession');
  assert.ok(cookie?.httpOnly, 'the session cookie is HTTP-only');
  const pending = (await context.cookies(`${env.stack.portalUrl}/oidc-callback`)).find((c) => c.name === 'zuscout_signin');
  assert.equal(pending, undefined, 'the pending sign-in is gone after the callback');
  assert.deepEqual(portalProblems(problems), []);
  await page.screenshot({ path: artifactPath('user.png'), fullPage: true });
  await context.close();
});

test('from a search results page: sign in, land back there, sign out everywhere', async () => {
  const context = await loopbackContext();
  const page = await context.newPage();
  const problems = watchPage(page);
  const results = `${env.stack.portalUrl}/search?q=ocean`;
  await page.goto(results);
  const hits = await page.locator('.result').count();
  assert.ok(hits > 0, 'the search finds something');

  await header(page).getByRole('link', { name: 'Sign in', exact: true }).click();
  await loginAtProvider(page, 'grace@uni.example', results);
  assert.equal(page.url(), results, 'back on the same results page');
  assert.equal(await page.locator('.result').count(), hits);
  assert.equal((await signedInAs(page).textContent()).trim(), 'grace@uni.example');
  assert.equal(await header(page).getByRole('link', { name: 'Sign in', exact: true }).count(), 0);
  await page.screenshot({ path: artifactPath('signed-in-header.png') });

  await signOut(page);
  assert.equal(page.url(), results, 'signed out, back on the same results page');
  assert.equal(await signedInAs(page).count(), 0);
  assert.equal(await header(page).getByRole('link', { name: 'Sign in', exact: true }).count(), 1);
  await page.goto(`${env.stack.portalUrl}/user`);
  assert.equal(new URL(page.url()).pathname, '/login', 'signed out: /user sends to /login');

  // The provider's session ended too: signing in asks who is signing in, and it may be someone else.
  await page.goto(results);
  await header(page).getByRole('link', { name: 'Sign in', exact: true }).click();
  await loginAtProvider(page, 'bob', results);
  assert.equal((await signedInAs(page).textContent()).trim(), 'bob@example.org');
  assert.doesNotMatch(await page.content(), /grace@uni\.example/);
  assert.deepEqual(portalProblems(problems), []);
  await context.close();
});

test('cancelling at the provider ends on a page that says so and offers to try again', async () => {
  const context = await loopbackContext();
  const page = await context.newPage();
  await page.goto(`${env.stack.portalUrl}/map`);
  await header(page).getByRole('link', { name: 'Sign in', exact: true }).click();
  await page.waitForURL(atProvider);
  const [answer] = await Promise.all([
    page.waitForResponse((r) => r.url().startsWith(`${env.stack.portalUrl}/oidc-callback`)),
    page.getByRole('link', { name: '[ Cancel ]' }).click(),
  ]);
  assert.equal(answer.status(), 400);
  assert.equal((await page.locator('main h1').textContent()).trim(), 'Sign-in cancelled');
  assert.match(await page.locator('main').textContent(), /cancelled at the sign-in service/);
  assert.doesNotMatch(await page.locator('main').textContent(), /Error \d{3}/, 'no error number');
  assert.equal(await page.locator('main').getByRole('link', { name: 'Back to the map' }).getAttribute('href'), '/map');
  assert.equal(await header(page).count(), 1, 'in the site frame');
  await page.screenshot({ path: artifactPath('signin-cancelled.png'), fullPage: true });

  await page.locator('main').getByRole('link', { name: 'Try again' }).click();
  await loginAtProvider(page, 'carol', `${env.stack.portalUrl}/map`);
  assert.equal((await signedInAs(page).textContent()).trim(), 'carol@example.org');
  await context.close();
});

test('the portal never prints an ID token', () => {
  const out = env.stack.output();
  assert.doesNotMatch(out, /eyJ[\w-]+\.eyJ[\w-]+\.[\w-]+/, 'no JWT in the portal output');
  const errors = out.split('\n').filter((line) => /^oidc:|^oauth2:/.test(line));
  assert.deepEqual(errors, ['oauth2: cannot fetch token: the authorization code is empty'],
    'the cancel, and no other sign-in error');
});
