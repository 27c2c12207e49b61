{{define "title"}}Workspace{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
{{if .list}}
<div class="d-flex flex-wrap align-items-baseline justify-content-between gap-3 mb-4">
<div>
<h1 class="h3 mb-1">Your workspace</h1>
<p class="text-body-secondary mb-0"><span class="workspace-total">{{len .list}}</span> {{if eq (len .list) 1}}resource{{else}}resources{{end}} collected</p>
</div>
<div class="d-flex gap-2">
<a class="btn btn-outline-primary" href="/search?q=">Find more resources</a>
<a class="btn btn-primary" href="/workflow">Open the workflow editor</a>
</div>
</div>
{{/* The list comes grouped by type; a heading opens each group. */}}
{{$group := ""}}
{{range .list}}{{$t := getType .}}{{/* Datacenter and storage entries arrive as computing records; the type they
carry tells which details page they belong to. */}}{{$link := $t}}{{if or (eq .Type_ "datacenter") (eq .Type_ "storage")}}{{$link = .Type_}}{{end}}
{{if ne $t $group}}{{if $group}}</ul>
</section>
{{end}}<section class="mb-4 workspace-group">
<h2 class="h5">{{(index $.KindByWord $t).Plural}}</h2>
<ul class="list-group">
{{$group = $t}}{{end}}
<li class="list-group-item d-flex gap-3 align-items-start py-3 workspace-entry">
{{with getLogo .}}<img class="resource-logo flex-shrink-0" src="{{.}}" alt="" width="48" height="48" loading="lazy">{{else}}<span class="resource-logo flex-shrink-0" aria-hidden="true"></span>{{end}}
<div class="flex-grow-1">
<div class="d-flex flex-wrap align-items-center gap-2">
<h3 class="h6 mb-0"><a href="/details/{{$link}}/{{urlquery (getID .)}}">{{with getName .}}{{.}}{{else}}Unnamed resource{{end}}</a></h3>
<span class="badge rtype rtype-{{$t}}">{{$t}}</span>
</div>
{{with getShortDescription .}}<p class="mb-0 mt-1 text-body-secondary">{{.}}</p>{{end}}
</div>
<a class="btn btn-sm btn-outline-secondary flex-shrink-0" href="/workflow#add={{$link}}:{{getID .}}:{{getName .}}">Use in a workflow</a>
</li>
{{end}}
{{if $group}}</ul>
</section>
{{end}}
{{else}}
<div class="empty-state text-center py-5">
<h1 class="h3">Your workspace is empty</h1>
<p class="text-body-secondary mb-4">Search the catalog, open a resource and choose “Add to workspace”. Everything you collect shows up here, ready for the workflow editor.</p>
<a class="btn btn-primary" href="/search?q=">Browse the catalog</a>
</div>
{{end}}
</div>
</main>
{{template "footer" .}}
