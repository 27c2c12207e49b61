// A development OpenID Provider for the portal's sign-in: one client, "zunova-search", every
// endpoint under /dex. Any login name signs in (the provider's development login screen).
// PKCE is required, the authorization response names the issuer, and the end-session
// endpoint sends the browser back to the portal's home page.
//
//   OIDC_CLIENT_SECRET=<secret> node demo/oidc-provider/server.mjs \
//     [--port 5556] [--issuer-host 127.0.0.1] [--redirect-uri http://127.0.0.1:8080/oidc-callback]
//     [--mount-path /dex]
import crypto from 'node:crypto';
import http from 'node:http';
import { parseArgs } from 'node:util';

import Provider from 'oidc-provider';


function fail(message) {
  process.stderr.write(`oidc provider: ${message}\n`);
  process.exit(2);
}

let args;
try {
  ({ values: args } = parseArgs({
    options: {
      port: { type: 'string', default: '5556' },
      'issuer-host': { type: 'string', default: '127.0.0.1' },
      'redirect-uri': { type: 'string', default: 'http://127.0.0.1:8080/oidc-callback' },
      // Where the endpoints live, as providers such as Keycloak keep them (/realms/<name>).
      'mount-path': { type: 'string', default: '/dex' },
    },
  }));
} catch (err) {
  fail(err.message);
}

const mountPath = args['mount-path'];
if (!/^(\/[A-Za-z0-9._~-]+)+$/.test(mountPath)) fail(`--mount-path ${mountPath} is not a path such as /dex or /realms/x`);
const port = Number(args.port);
if (!Number.isInteger(port) || port < 1 || port > 65535) fail(`--port ${args.port} is not a port number`);
const host = args['issuer-host'];
const secret = process.env.OIDC_CLIENT_SECRET;
if (!secret) fail('set OIDC_CLIENT_SECRET to the client secret of "zunova-search"');
let portalHome;
try {
  // Signing out at the portal comes back to the portal's home page, or to the page that passes
  // on to the page signed out from.
  portalHome = new URL('/', args['redirect-uri']).href;
} catch {
  fail(`--redirect-uri ${args['redirect-uri']} is not a URL`);
}

const issuer = `http://${host}:${port}${mountPath}`;

// The e-mail address of a login name: the name itself when it is one, else name@example.org.
function emailOf(login) {
  return login.includes('@') ? login : `${login}@example.org`;
}

// A fresh signing key per start: tokens of an earlier run no longer verify.
const { privateKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
const signingKey = { ...privateKey.export({ format: 'jwk' }), kid: crypto.randomUUID(), alg: 'RS256', use: 'sig' };

const provider = new Provider(issuer, {
  clients: [{
    client_id: 'zunova-search',
    client_secret: secret,
    redirect_uris: [args['redirect-uri']],
    post_logout_redirect_uris: [portalHome, new URL('/logout/done', portalHome).href],
    grant_types: ['authorization_code'],
    response_types: ['code'],
    token_endpoint_auth_method: 'client_secret_basic',
  }],
  jwks: { keys: [signingKey] },
  cookies: { keys: [crypto.randomBytes(32).toString('base64url')] },
  scopes: ['openid', 'profile', 'email', 'groups'],
  claims: {
    openid: ['sub'],
    profile: ['name'],
    email: ['email', 'email_verified'],
    groups: ['groups'],
  },
  // The portal reads the address from the ID token itself, not from the userinfo endpoint.
  conformIdTokenClaims: false,
  features: { devInteractions: { enabled: true }, rpInitiatedLogout: { enabled: true } },
  // The portal sends an S256 challenge with every request; one without is refused.
  pkce: { required: () => true },
  async findAccount(ctx, id) {
    return {
      accountId: id,
      async claims() {
        return { sub: id, name: id, email: emailOf(id), email_verified: true, groups: ['users'] };
      },
    };
  },
});

const handler = provider.callback();
const server = http.createServer((req, res) => {
  const url = req.url ?? '/';
  if (url !== mountPath && !url.startsWith(`${mountPath}/`) && !url.startsWith(`${mountPath}?`)) {
    res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  // The provider works out its mount path from the original URL.
  req.originalUrl = url;
  req.url = url.slice(mountPath.length) || '/';
  handler(req, res);
});

server.on('error', (err) => fail(err.message));
server.listen(port, host, () => {
  process.stdout.write(`oidc provider listening on ${issuer}\n`);
});

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    server.close();
    server.closeAllConnections();
    process.exit(0);
  });
}
