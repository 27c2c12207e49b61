{{define "title"}}Search{{end}}
{{define "scripts"}}<script src="{{asset "/static/js/search.js"}}"></script>{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
<form class="search-page-form mb-4" role="search" action="/search" method="get">
<label class="form-label fw-semibold" for="search-q">Search the catalog</label>
<div class="input-group">
<input class="form-control" type="search" id="search-q" name="q" placeholder="Name, description, type or owner" autocomplete="off">
<button class="btn btn-primary px-4" type="submit">Search</button>
</div>
</form>
{{$hits := searchResourceToList .list}}{{$result := .list}}
{{if $hits}}
<div class="d-flex flex-wrap align-items-baseline gap-3 mb-3">
<h1 class="h4 mb-0" id="results-heading"><span class="result-total">{{len $hits}}</span> {{if eq (len $hits) 1}}resource{{else}}resources{{end}} found<span class="search-word"></span></h1>
<nav aria-label="Result types">
<ul class="nav nav-pills small">
{{range $kind := .Kinds}}{{with index $result $kind.SearchField}}<li class="nav-item"><a class="nav-link py-1" href="#results-{{$kind.Word}}">{{$kind.Plural}} <span class="badge rtype rtype-{{$kind.Word}}">{{len .}}</span></a></li>
{{end}}{{end}}</ul>
</nav>
</div>
{{range $kind := .Kinds}}{{with index $result $kind.SearchField}}<section class="result-group mb-4" id="results-{{$kind.Word}}" aria-labelledby="results-{{$kind.Word}}-heading">
<h2 class="h5" id="results-{{$kind.Word}}-heading">{{$kind.Plural}} <span class="text-body-secondary fw-normal">({{len .}})</span></h2>
{{template "search-hits" .}}
</section>
{{end}}{{end}}{{else}}
<div class="empty-state text-center py-5" id="no-results">
<h1 class="h4">No resources found<span class="search-word"></span></h1>
<p class="text-body-secondary mb-3">Try a shorter or more general word, check its spelling, or search with an empty box to browse the whole catalog.</p>
<a class="btn btn-outline-primary" href="/search?q=">Browse everything</a>
</div>
{{end}}
</div>
</main>
{{template "footer" .}}

{{define "search-hits"}}<ul class="list-group result-list">
{{range .}}{{$type := getType .}}<li class="list-group-item d-flex gap-3 align-items-start py-3 result">
{{template "search-logo" .}}
<div class="flex-grow-1 min-w-0">
<div class="d-flex flex-wrap align-items-center gap-2">
<h3 class="h6 mb-0"><a class="result-link" href="/details/{{$type}}/{{urlquery (getID .)}}">{{with getName .}}{{.}}{{else}}Unnamed resource{{end}}</a></h3>
<span class="badge rtype rtype-{{$type}}">{{$type}}</span>
</div>
{{with getShortDescription .}}<p class="mb-0 mt-1 text-body-secondary">{{.}}</p>{{end}}
</div>
</li>
{{end}}</ul>{{end}}

{{define "search-logo"}}{{with getLogo .}}<img class="resource-logo flex-shrink-0" src="{{.}}" alt="" width="48" height="48" loading="lazy">{{else}}<span class="resource-logo flex-shrink-0 d-inline-flex align-items-center justify-content-center text-body-secondary" aria-hidden="true"></span>{{end}}{{end}}
