// The editor's status line: each message replaces the one before and clears itself after a
// while, warnings and errors later than the rest.

const LINGER_MS = { success: 5000, info: 6000, warning: 10000, danger: 12000 };
const line = document.getElementById('workflow-status');
let timer = 0;

function clear() {
  line.textContent = '';
  line.className = 'workflow-status';
}

// kind: success, info, warning or danger. The text is always shown as text.
export function showStatus(text, kind) {
  clearTimeout(timer);
  line.textContent = text;
  line.className = 'workflow-status alert py-2 mb-0 alert-' + kind;
  timer = setTimeout(clear, LINGER_MS[kind]);
}
