{{- /* Failure pages (404, 405, 502, ...): "Status", "Title", "Message", "Retry" (a link
       offered as "Try again", may be empty), "Back" and "BackLabel" (the way back to where the
       reader was, may be empty) and "SearchBox" with "SearchWord" (the failed search, kept in a
       box) beside the frame. A page with a way back is an outcome, not a fault: it shows no
       error number. */ -}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5 failure-page">
{{if not .Back}}<p class="text-body-secondary mb-1">{{printf (T "Error %d") .Status}}</p>
{{end}}<h1 class="h3">{{T .Title}}</h1>
{{with .Message}}<p class="lead">{{T .}}</p>{{end}}
{{if .SearchBox}}<form class="failure-search mt-3" role="search" action="/search" method="get">
<label class="form-label" for="failure-q">{{T "Search the catalog"}}</label>
<div class="input-group">
<input class="form-control" type="search" id="failure-q" name="q" value="{{.SearchWord}}" autocomplete="off">
<button class="btn btn-outline-primary" type="submit">{{T "Search"}}</button>
</div>
</form>
{{end}}<div class="d-flex flex-wrap gap-2 mt-4">
{{with .Retry}}<a class="btn btn-primary" href="{{.}}">{{T "Try again"}}</a>
{{with $.Back}}<a class="btn btn-outline-primary" href="{{.}}">{{T $.BackLabel}}</a>
{{else}}<a class="btn btn-outline-primary" href="/search?q=">{{T "Search the catalog"}}</a>
{{end}}{{else}}<a class="btn btn-primary" href="/search?q=">{{T "Search the catalog"}}</a>
{{end}}
<a class="btn btn-outline-secondary" href="/workspace">{{T "Your workspace"}}</a>
<a class="btn btn-link" href="/">{{T "Home"}}</a>
</div>
</div>
</main>
{{template "footer" .}}
