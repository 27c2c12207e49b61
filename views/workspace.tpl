{{define "title"}}{{T "Workspace"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
{{template "own-notice" .Notice}}
{{if not .Own}}<div class="alert alert-info shared-workspace" role="note"><strong>{{T "This workspace is shared by everyone using the portal:"}}</strong> {{T "what you add, others see, and what they add, you see."}} <a href="/login?next=/workspace">{{T "Sign in to keep a workspace of your own"}}</a>.</div>
{{end}}
{{if .Total}}
<div class="d-flex flex-wrap align-items-baseline justify-content-between gap-3 mb-4">
<div>
<h1 class="h3 mb-1">{{if .Own}}{{T "Your workspace"}}{{else}}{{T "The shared workspace"}}{{end}}</h1>
<p class="text-body-secondary mb-0 workspace-total">{{N "%d resource collected" "%d resources collected" .Total}}</p>
</div>
<div class="d-flex flex-wrap gap-2">
<a class="btn btn-outline-primary" href="/search?q=">{{T "Find more resources"}}</a>
<a class="btn btn-primary" href="/workflow">{{T "Open the workflow editor"}}</a>
{{if .Own}}<form method="post" action="/workspace/clear"><button class="btn btn-outline-danger" type="submit" id="clear-workspace">{{T "Clear the workspace"}}</button></form>{{end}}
</div>
</div>
{{/* One group per ID list of the workspace: its kind, not the record type the catalog
answers with, names the heading, the badge and the details page. */}}
{{range $g := .Groups}}<section class="mb-4 workspace-group" id="workspace-{{$g.Word}}" aria-labelledby="workspace-{{$g.Word}}-heading">
<h2 class="h5" id="workspace-{{$g.Word}}-heading">{{T $g.Plural}} <span class="text-body-secondary fw-normal group-count">({{$g.Count}})</span></h2>
<ul class="list-group">
{{range $g.Entries}}<li class="list-group-item d-flex flex-wrap gap-3 align-items-start py-3 workspace-entry">
{{with .Record}}{{with getLogo .}}<img class="resource-logo flex-shrink-0" src="{{.}}" alt="" width="48" height="48" loading="lazy">{{else}}<span class="resource-logo flex-shrink-0" aria-hidden="true"></span>{{end}}
<div class="flex-grow-1 min-w-0">
<div class="d-flex flex-wrap align-items-center gap-2">
<h3 class="h6 mb-0 text-break"><a href="/details/{{$g.Word}}/{{pathescape (getID .)}}">{{with getName .}}{{.}}{{else}}{{T "Unnamed resource"}}{{end}}</a></h3>
<span class="badge rtype rtype-{{$g.Word}}">{{T $g.Singular}}</span>
</div>
{{with getShortDescription .}}<p class="mb-0 mt-1 text-body-secondary text-break">{{.}}</p>{{end}}
</div>
<a class="btn btn-sm btn-outline-secondary flex-shrink-0" href="/workflow#add={{$g.Word}}:{{getID .}}:{{getName .}}">{{T "Use in a workflow"}}</a>
{{else}}<span class="resource-logo flex-shrink-0" aria-hidden="true"></span>
<div class="flex-grow-1 min-w-0 missing-record">
<h3 class="h6 mb-0 text-break"><code>{{.ID}}</code></h3>
<p class="mb-0 mt-1 text-body-secondary">{{if .Unloaded}}{{T "The catalog did not answer for this resource; try again in a moment."}}{{else}}{{T "The catalog no longer holds this resource."}}{{end}}</p>
</div>
{{end}}{{if $.Own}}<form method="post" action="/workspace/remove" class="flex-shrink-0">
<input type="hidden" name="kind" value="{{$g.Word}}"><input type="hidden" name="id" value="{{.ID}}">
<input type="hidden" name="name" value="{{with .Record}}{{getName .}}{{end}}">
<button class="btn btn-sm btn-outline-danger remove-item" type="submit">{{T "Remove"}}</button>
</form>{{end}}
</li>
{{end}}</ul>
</section>
{{end}}
{{else}}
<div class="empty-state text-center py-5">
<h1 class="h3">{{if .Own}}{{T "Your workspace is empty"}}{{else}}{{T "The shared workspace is empty"}}{{end}}</h1>
<p class="text-body-secondary mb-4">{{T "Search the catalog and choose “Add to workspace” on a result, or open a resource and add it from there. Everything you collect shows up here, ready for the workflow editor."}}</p>
<a class="btn btn-primary" href="/search?q=">{{T "Browse the catalog"}}</a>
</div>
{{end}}
</div>
</main>
{{template "footer" .}}
