// A closed-loop load of workflow saves: wrk cannot carry the version one save answers into the
// next, which a save of one's own workflow must name. Each connection saves one after the other
// and waits for each answer; both sides of a pair run through this same client.
import http from 'node:http';

// The editor's graph: `boxes` resource boxes linked in a chain, their labels naming the save.
export function editorGraph(save, boxes = 10) {
  const cells = ['<mxCell id="0"/>', '<mxCell id="1" parent="0"/>'];
  for (let i = 0; i < boxes; i++) {
    cells.push(`<mxCell id="b${i}" value="save ${save} box ${i}" style="data" rID="data-argo-floats" rType="data" vertex="1" parent="1">` +
      `<mxGeometry x="${40 * i}" y="40" width="120" height="60" as="geometry"/></mxCell>`);
    if (i > 0) cells.push(`<mxCell id="l${i}" edge="1" parent="1" source="b${i - 1}" target="b${i}"/>`);
  }
  return `<mxGraphModel><root>${cells.join('')}</root></mxGraphModel>`;
}

// The form the editor sends: the XML escaped once by the editor and once by the form.
export const saveForm = (xml, fields = {}) =>
  new URLSearchParams({ ...fields, xml: encodeURIComponent(xml) }).toString();

function post(agent, url, headers, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, {
      method: 'POST', agent,
      headers: { ...headers, 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': Buffer.byteLength(body) },
    }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    req.setTimeout(10000, () => req.destroy(new Error('a save took over 10 s')));
    req.end(body);
  });
}

// Saves for `seconds` over `connections` connections to base/workflow/save. own: each connection
// saves versions of a workflow of its own (made by its first save), each over the one before;
// otherwise the visitor's save of the shared graph. -> { rps, p50, p99, errors }; the first
// failure is printed.
export async function saveLoad(base, { connections, seconds, cookie = '', own }) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: connections });
  const headers = { Origin: base, ...(cookie ? { Cookie: cookie } : {}) };
  const url = `${base}/workflow/save`;
  const latencies = [];
  let errors = 0, firstError = null;
  const failed = (why) => { errors++; firstError ??= why; };
  const until = Date.now() + seconds * 1000;
  const loop = async (c) => {
    let workflow = null, version = 0;
    for (let i = 0; Date.now() < until; i++) {
      const xml = editorGraph(`${c}.${i}`);
      const fields = !own ? {} : workflow ? { workflow: String(workflow), version: String(version) } : { name: `Bench ${c}` };
      const began = process.hrtime.bigint();
      let answer;
      try {
        answer = await post(agent, url, headers, saveForm(xml, fields));
      } catch (e) {
        failed(e.message);
        continue;
      }
      if (answer.status !== 200) { failed(`${answer.status} ${answer.text.slice(0, 200)}`); continue; }
      latencies.push(Number(process.hrtime.bigint() - began) / 1e6);
      if (own) ({ workflow, version } = JSON.parse(answer.text));
    }
  };
  const began = Date.now();
  await Promise.all(Array.from({ length: connections }, (_, c) => loop(c)));
  const elapsed = (Date.now() - began) / 1000;
  agent.destroy();
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))] ?? NaN;
  if (firstError) console.error(`saves to ${base} failed ${errors} times, first: ${firstError}`);
  return { rps: latencies.length / elapsed, p50: at(0.5), p99: at(0.99), errors };
}
