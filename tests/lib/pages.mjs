// The portal's plain pages, each a row of its route table, as tests/pages.json lists them for
// every test that visits them: path, template, heading (the first h1 of a visitor who is not
// signed in), shows (a selector the page holds once loaded; optional) and asks (a path the page
// requests of the portal by itself once loaded; optional) and foreign (a selector holding another
// project's markup, Swagger UI's, which axe-core leaves to a test of its own; optional).
import { readFileSync } from 'node:fs';

export const plainPages = JSON.parse(readFileSync(new URL('../pages.json', import.meta.url), 'utf8'));
