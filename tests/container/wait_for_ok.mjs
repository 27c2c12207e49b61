// Waits, a bounded number of times 250 ms, until a URL answers 200.
const ATTEMPTS = 120;

export async function waitForOk(url) {
  for (let i = 0; i < ATTEMPTS; i++) {
    try {
      const r = await fetch(url);
      await r.arrayBuffer();
      if (r.ok) return;
    } catch { /* not listening yet */ }
    await new Promise((r) => setTimeout(r, 250));
  }
  throw new Error(`${url} did not answer 200`);
}
