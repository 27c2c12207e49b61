{{- /* Failure pages (404, 405, 502, ...): "Status", "Title", "Message" and "Retry" (a link
       offered as "Try again", may be empty) beside the frame. */ -}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5 failure-page">
<p class="text-body-secondary mb-1">Error {{.Status}}</p>
<h1 class="h3">{{T .Title}}</h1>
{{with .Message}}<p class="lead">{{T .}}</p>{{end}}
<div class="d-flex flex-wrap gap-2 mt-4">
{{with .Retry}}<a class="btn btn-primary" href="{{.}}">Try again</a>
<a class="btn btn-outline-primary" href="/search?q=">Search the catalog</a>
{{else}}<a class="btn btn-primary" href="/search?q=">Search the catalog</a>
{{end}}
<a class="btn btn-outline-secondary" href="/workspace">Your workspace</a>
<a class="btn btn-link" href="/">Home</a>
</div>
</div>
</main>
{{template "footer" .}}
