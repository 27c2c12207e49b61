{{define "skip-links"}}{{if .Search.AnswerTotal}}<a class="visually-hidden-focusable skip-link" href="#results">{{T "Skip to results"}}</a>
{{end}}{{end -}}
{{define "title"}}{{with .Search.Word}}"{{.}}" · {{end}}{{T "Search"}}{{end -}}
{{define "description"}}<meta name="description" content="{{with .Search.Word}}{{printf (T "Resources matching “%s” in the zuscout catalog: data sets, computing units, storage offers and datacenters.") .}}{{else}}{{T "Every resource in the zuscout catalog: data sets, computing units, storage offers and datacenters."}}{{end}}">
{{end -}}
{{/* A filtered, sorted or paged search is one of endless variants: engines index the plain one. */ -}}
{{define "head"}}{{if ne .Search.Self .Search.Plain}}<meta name="robots" content="noindex, follow">
{{end}}<link rel="canonical" href="{{.PortalURL}}{{.Search.Plain}}">
{{end}}{{define "scripts"}}{{/* none: the page works without a script */}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
{{$s := .Search}}
<form class="search-page-form mb-4" role="search" action="/search" method="get">
<label class="form-label fw-semibold" for="search-q">{{T "Search the catalog"}}</label>
<div class="input-group">
<input class="form-control" type="search" id="search-q" name="q" value="{{$s.Word}}" placeholder="{{T "Name, description, type or owner"}}" autocomplete="off">
<button class="btn btn-primary px-4" type="submit">{{T "Search"}}</button>
</div>
</form>
{{/* A notice about a hit of this page is shown beside it, any other one here. */}}{{$beside := false}}{{with .Notice}}{{range $s.Hits}}{{if eq .Path $.Notice.Path}}{{$beside = true}}{{end}}{{end}}{{end}}{{with .Notice}}{{if .Failed}}<div class="alert alert-danger notice" role="alert">{{T .Text}}</div>
{{else if not $beside}}{{$said := textPieces (T "%s: %s.")}}<div class="alert alert-success notice" role="status">{{index $said 0}}{{T .Text}}{{index $said 1}}<a href="{{.Path}}">{{.Name}}</a>{{index $said 2}}</div>
{{end}}{{end}}
{{if $s.AnswerTotal}}
<div class="row g-4">
<div class="col-lg-9 min-w-0" id="results" tabindex="-1">
<div class="d-flex flex-wrap align-items-baseline justify-content-between gap-2 mb-2">
<h1 class="h5 mb-0" id="results-heading" aria-live="polite">{{if $s.Total}}{{/* The range and the count carry markup: the sentence's pieces lie around them. */}}{{$of := textPieces (N "%s of %s resource" "%s of %s resources" $s.Total)}}{{with $s.Word}}{{$of = textPieces (N "%s of %s resource for “%s”" "%s of %s resources for “%s”" $s.Total)}}{{end}}{{index $of 0}}<span class="result-range">{{thousands $s.From}}–{{thousands $s.To}}</span>{{index $of 1}}<span class="result-total">{{thousands $s.Total}}</span>{{index $of 2}}{{with $s.Word}}{{.}}{{index $of 3}}{{end}}{{else}}{{with $s.Word}}{{printf (T "No resources match these filters for “%s”") .}}{{else}}{{T "No resources match these filters"}}{{end}}{{end}}</h1>
<nav class="small result-sort" aria-label="{{T "Sort"}}">{{T "Sort:"}}
{{range $s.Choices.Sorts}}{{if .Current}}<a class="fw-semibold" href="{{.Href}}" aria-current="true">{{T .Label}}</a>{{else}}<a href="{{.Href}}">{{T .Label}}</a>{{end}}
{{end}}</nav>
</div>
{{with $s.Chips}}<div class="d-flex flex-wrap align-items-center gap-2 mb-3 filter-chips" role="group" aria-label="{{T "Active filters"}}">
{{range .}}{{$label := .Label}}{{if .Coded}}{{$label = T .Label}}{{end}}<a class="badge rounded-pill text-bg-light border filter-chip" href="{{.Href}}" aria-label="{{printf (T "Remove filter %s: %s") (T .Facet) $label}}">{{printf (T "%s: %s") (T .Facet) $label}} <span aria-hidden="true">×</span></a>
{{end}}<a class="small clear-filters" href="{{$s.ClearHref}}">{{T "Clear all"}}</a>
</div>
{{end}}
{{with $s.Hits}}{{/* One form for every "Add to workspace" button: each posts to its hit's details
path with the hit's name, and the browser comes back to this page. */}}<form method="post">
<input type="hidden" name="return_to" value="{{$s.Self}}">
<ul class="list-group result-list">
{{- /* Read once, not for every hit. */}}{{$mine := $.Mine}}{{$notice := $.Notice}}
{{range $hit := .}}{{/* Focusable, so that an add or remove that returns here (#hit-...) lands on it. */}}<li class="list-group-item result" id="hit-{{.Word}}-{{.ID}}" tabindex="-1">
{{template "search-hit" .}}<div class="flex-shrink-0 d-flex flex-column align-items-end gap-1 hit-workspace">
{{if and $mine (index $mine .Path)}}<span class="small fw-semibold text-success in-workspace">{{T "In your workspace"}}</span>
<button class="btn btn-sm btn-outline-danger" type="submit" formaction="/workspace/remove?kind={{.Word}}" name="id" value="{{.ID}}">{{T "Remove"}}</button>
{{else}}<button class="btn btn-sm btn-outline-primary" type="submit" formaction="{{.Path}}" name="name" value="{{.Name}}">{{T "Add to workspace"}}</button>
{{end}}{{with $notice}}{{if eq .Path $hit.Path}}<p class="small mb-0 hit-notice" role="status">{{T .Text}}. <a href="/workspace">{{T "Open the workspace"}}</a></p>
{{end}}{{end}}</div>
</li>
{{end}}</ul>
</form>
{{end}}
{{if gt $s.Pages 1}}{{template "pager" $s.Pager}}{{end}}
<nav class="small mt-3 text-body-secondary per-page" aria-label="{{T "Hits per page"}}">{{T "Per page:"}}
{{range $s.Choices.PerPage}}{{if .Current}}<a class="fw-semibold" href="{{.Href}}" aria-current="true">{{.Number}}</a>{{else}}<a href="{{.Href}}">{{.Number}}</a>{{end}}
{{end}}</nav>
</div>
<div class="col-lg-3 order-first">
{{/* After the hits, so that the keyboard reaches them first, though shown before them;
     folded on a phone, always open beside them on a wide screen. */}}<details class="facets-disclosure">
<summary class="btn btn-sm btn-outline-secondary">{{T "Narrow the results"}}</summary>
<section class="facets" aria-labelledby="facets-heading">
<h2 class="h6 text-uppercase text-body-secondary facets-title" id="facets-heading">{{T "Narrow the results"}}</h2>
{{range $f := $s.Facets}}<div class="facet mb-3" id="facet-{{.Key}}">
<h3 class="h6 mb-1" id="facet-{{.Key}}-heading">{{T .Label}}</h3>
<ul class="list-unstyled mb-1 facet-values" aria-labelledby="facet-{{.Key}}-heading">
{{range .Values}}{{template "facet-value" .}}{{end}}</ul>
{{with .More}}{{if $f.MoreOpen}}<details class="facet-more" open>{{else}}<details class="facet-more">{{end}}
<summary class="small">{{T "Show all"}}</summary>
<ul class="list-unstyled mb-0 facet-values">
{{range .}}{{template "facet-value" .}}{{end}}</ul>
</details>
{{end}}</div>
{{end}}</section>
</details>
</div>
</div>
{{else}}
<div class="empty-state text-center py-5" id="no-results">
<h1 class="h4" aria-live="polite">{{with $s.Word}}{{printf (T "No resources found for “%s”") .}}{{else}}{{T "No resources found"}}{{end}}</h1>
<p class="text-body-secondary mb-3">{{T "Try a shorter or more general word, check its spelling, or search with an empty box to browse the whole catalog."}}</p>
<a class="btn btn-outline-primary" href="/search?q=">{{T "Browse everything"}}</a>
</div>
{{end}}
</div>
</main>
{{template "footer" .}}

{{define "facet-value"}}<li>{{if .Chosen}}<a class="facet-link chosen" href="{{.Href}}" aria-current="true">{{else}}<a class="facet-link" href="{{.Href}}">{{end}}<span class="facet-label">{{if .Coded}}{{T .Label}}{{else}}{{.Label}}{{end}}</span> <span class="facet-count text-body-secondary">{{thousands .Count}}</span></a></li>
{{end}}

{{define "marked"}}{{range .}}{{.Plain}}{{with .Mark}}<mark>{{.}}</mark>{{end}}{{end}}{{end}}

{{define "search-hit"}}{{/* $ is the hit throughout, whatever the dot is. */}}{{with $.Logo}}<img class="resource-logo flex-shrink-0" src="{{.}}" alt="" width="48" height="48" loading="lazy">{{else}}<span class="resource-logo flex-shrink-0 d-inline-flex align-items-center justify-content-center text-body-secondary" aria-hidden="true"></span>{{end}}
<div class="flex-grow-1 min-w-0">
<div class="result-title">
<h2 class="h6 mb-0 text-break"><a class="result-link" href="{{$.Path}}">{{with $.NameMarks}}{{template "marked" .}}{{else}}{{with $.Name}}{{.}}{{else}}{{T "Unnamed resource"}}{{end}}{{end}}</a></h2>
<span class="badge rtype rtype-{{$.Word}}">{{template "kind-name" $.Word}}</span>
</div>
{{with $.Short}}<p class="result-short">{{with $.ShortMarks}}{{template "marked" .}}{{else}}{{.}}{{end}}</p>{{end}}{{with $.Excerpt}}
<p class="result-excerpt">{{T $.ExcerptLabel}} {{template "marked" .}}</p>{{end}}{{with $.Facts}}
<p class="result-facts">{{cardFacts .}}</p>{{end}}
</div>
{{end}}

{{define "pager"}}<nav class="mt-3" aria-label="{{T "Result pages"}}">
<ul class="pagination pagination-sm flex-wrap mb-0">
{{with .First}}<li class="page-item"><a class="page-link" href="{{.}}">{{T "First"}}</a></li>{{end}}
{{with .Previous}}<li class="page-item"><a class="page-link" href="{{.}}" rel="prev">{{T "Previous"}}</a></li>{{end}}
{{range .Numbers}}{{if .Current}}<li class="page-item active"><a class="page-link" href="{{.Href}}" aria-current="page">{{.Number}}</a></li>{{else}}<li class="page-item"><a class="page-link" href="{{.Href}}">{{.Number}}</a></li>{{end}}
{{end}}{{with .Next}}<li class="page-item"><a class="page-link" href="{{.}}" rel="next">{{T "Next"}}</a></li>{{end}}
{{with .Last}}<li class="page-item"><a class="page-link" href="{{.}}">{{T "Last"}}</a></li>{{end}}
</ul>
</nav>
{{end}}
{{- /* A record's kind, by its type word, as a badge names it. */ -}}
{{define "kind-name"}}{{if eq . "data"}}{{T "Data set"}}{{else if eq . "computing"}}{{T "Computing unit"}}{{else if eq . "datacenter"}}{{T "Datacenter"}}{{else if eq . "storage"}}{{T "Storage offer"}}{{else}}{{.}}{{end}}{{end}}
