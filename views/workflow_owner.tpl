{{/* Whose drawing the editor shows: a signed-in user's own workflow, or the shared sketch. */}}{{define "workflow-owner"}}{{if .SignedInAs}}<div class="d-flex flex-wrap align-items-end gap-3 mb-3 own-workflow">
<div><span class="small text-body-secondary d-block">{{T "Your workflow"}}</span><span class="fw-semibold" id="workflow-title">{{T "New workflow (not saved yet)"}}</span></div>
<div id="workflow-name-field"><label class="form-label small mb-0" for="workflow-name">{{T "Name"}}</label>
<input class="form-control form-control-sm" id="workflow-name" maxlength="200" placeholder="{{T "Named after its first box"}}"></div>
<a class="small" id="workflow-history" href="/workflows" hidden>{{T "History"}}</a>
<a class="small" href="/workflows">{{T "All your workflows"}}</a>
</div>
<div class="alert alert-warning" id="conflict-choice" role="alert" hidden>
<p class="mb-2" id="conflict-text"></p>
<div class="d-flex flex-wrap gap-2">
<button type="button" class="btn btn-sm btn-outline-secondary" id="conflict-reload">{{T "Reload the newest version"}}</button>
<button type="button" class="btn btn-sm btn-outline-danger" id="conflict-overwrite">{{T "Overwrite it with this drawing"}}</button>
<button type="button" class="btn btn-sm btn-outline-primary" id="conflict-copy">{{T "Save this drawing as a copy"}}</button>
</div>
</div>
{{else}}<p class="alert alert-warning py-2 shared-sketch" role="note">{{T "This is a shared sketch: everyone using the portal sees it, and anyone can overwrite it with Save."}} <a href="/login?next=/workflow">{{T "Sign in to keep your own workflows"}}</a>.</p>
{{end}}{{end}}
