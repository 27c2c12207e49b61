{{- /* Failure pages (404, 405, 502, ...): "Status", "Title" and "Message" beside the frame. */ -}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5 failure-page">
<p class="text-body-secondary mb-1">Error {{.Status}}</p>
<h1 class="h3">{{.Title}}</h1>
{{with .Message}}<p class="lead">{{.}}</p>{{end}}
<div class="d-flex flex-wrap gap-2 mt-4">
<a class="btn btn-primary" href="/search?q=">Search the catalog</a>
<a class="btn btn-outline-secondary" href="/workspace">Your workspace</a>
<a class="btn btn-link" href="/">Home</a>
</div>
</div>
</main>
{{template "footer" .}}
