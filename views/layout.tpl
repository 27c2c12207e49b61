{{/* The shared page frame. A page defines "title" (and, when it needs them, "description" — a
     <meta name="description"> —, "head" and "scripts"), then
     writes {{template "header" .}} its <main> {{template "footer" .}}. Failure pages are
     titled with their status's title alone. */}}
{{define "header"}}{{/* The header's menu stands in one row from the xl breakpoint on, from xxl
     in languages whose words are longer than English ones. */}}{{$row := "xl"}}{{if and .Lang (ne .Lang "en")}}{{$row = "xxl"}}{{end}}<!DOCTYPE html>
<html lang="{{or .Lang "en"}}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{if .FailurePage}}{{T .Title}}{{else}}{{block "title" .}}{{T "Resource catalog"}}{{end}} · zuscout{{end}}</title>
{{block "description" .}}<meta name="description" content="{{T "zuscout: find data sets, computing units, storage offers and datacenters of the research infrastructure."}}">
{{end}}{{range .Alternates}}<link rel="alternate" hreflang="{{.Lang}}" href="{{.URL}}">
{{end}}<link rel="icon" href="/favicon.ico">
<link rel="stylesheet" href="{{asset "/static/vendor/bootstrap/bootstrap.min.css"}}">
<link rel="stylesheet" href="{{asset "/static/css/site.css"}}">
{{block "head" .}}{{end}}</head>
<body class="d-flex flex-column min-vh-100">
<a class="visually-hidden-focusable skip-link" href="#main">{{T "Skip to content"}}</a>
{{block "skip-links" .}}{{end}}<header class="site-header">
<nav class="navbar navbar-expand-{{$row}} navbar-dark" aria-label="{{T "Main"}}">
<div class="container">
<a class="navbar-brand d-flex align-items-center gap-2" href="/">
<svg class="brand-mark" width="28" height="28" viewBox="0 0 32 32" aria-hidden="true"><circle cx="14" cy="14" r="9" fill="none" stroke="currentColor" stroke-width="3"/><path d="M21 21l7 7" stroke="currentColor" stroke-width="3" stroke-linecap="round"/><circle cx="14" cy="14" r="3" fill="currentColor"/></svg>
<span>{{T "zuscout"}}</span></a>
<button class="navbar-toggler" type="button" data-bs-toggle="collapse" data-bs-target="#site-nav" aria-controls="site-nav" aria-expanded="false" aria-label="{{T "Show navigation"}}">
<span class="navbar-toggler-icon"></span></button>
<div class="collapse navbar-collapse" id="site-nav">
<ul class="navbar-nav me-auto mb-2 mb-{{$row}}-0">
<li class="nav-item"><a class="nav-link" href="/workspace">{{T "Workspace"}}</a></li>
<li class="nav-item"><a class="nav-link" href="/workflow">{{T "Workflow editor"}}</a></li>
<li class="nav-item"><a class="nav-link" href="/datacenter">{{T "Datacenters"}}</a></li>
<li class="nav-item"><a class="nav-link" href="/map">{{T "Map"}}</a></li>
<li class="nav-item"><a class="nav-link" href="/schedule">{{T "Schedule"}}</a></li>
<li class="nav-item"><a class="nav-link" href="/partner">{{T "Partners"}}</a></li>
</ul>
<form class="d-flex header-search" role="search" aria-label="{{T "Site"}}" action="/search" method="get">
<label class="visually-hidden" for="header-q">{{T "Search the catalog"}}</label>
<input class="form-control form-control-sm me-2" type="search" id="header-q" name="q" placeholder="{{T "Search the catalog"}}" autocomplete="off">
<button class="btn btn-sm btn-light" type="submit">{{T "Search"}}</button>
</form>
<ul class="navbar-nav ms-{{$row}}-2 align-items-{{$row}}-center">
{{with .Languages}}<li class="nav-item dropdown language-menu">
<button class="nav-link dropdown-toggle" type="button" id="language-menu" data-bs-toggle="dropdown" aria-expanded="false"><svg class="language-mark" width="16" height="16" viewBox="0 0 16 16" aria-hidden="true"><circle cx="8" cy="8" r="6.5" fill="none" stroke="currentColor" stroke-width="1.3"/><path d="M1.5 8h13M8 1.5c-2 2-2 11 0 13M8 1.5c2 2 2 11 0 13" fill="none" stroke="currentColor" stroke-width="1.3"/></svg> <span class="visually-hidden">{{T "Language:"}} </span><span class="language-name">{{$.LanguageName}}</span><span class="language-tag" aria-hidden="true">{{or $.Lang "en"}}</span></button>
<form class="dropdown-menu dropdown-menu-end" method="post" action="/language" aria-labelledby="language-menu">
<input type="hidden" name="next" value="{{$.Here}}">
{{range .}}<button class="dropdown-item{{if .Current}} active{{end}}" type="submit" name="lang" value="{{.Tag}}" lang="{{.Tag}}" aria-current="{{if .Current}}true{{else}}false{{end}}">{{.Name}}</button>
{{end}}</form>
</li>
{{end}}{{if .SignedInAs}}<li class="nav-item dropdown">
<a class="nav-link dropdown-toggle account-menu" href="/user" id="account-menu" role="button" data-bs-toggle="dropdown" aria-expanded="false" title="{{printf (T "Signed in as %s") .SignedInAs}}"><span class="visually-hidden">{{T "Signed in as"}} </span><span class="signed-in-as text-truncate">{{.SignedInAs}}</span></a>
<ul class="dropdown-menu dropdown-menu-end" aria-labelledby="account-menu">
<li><a class="dropdown-item" href="/user">{{T "Account"}}</a></li>
<li><hr class="dropdown-divider"></li>
<li><form method="post" action="/logout"><input type="hidden" name="next" value="{{.SignInNext}}"><button class="dropdown-item" type="submit">{{T "Sign out"}}</button></form></li>
</ul>
</li>
{{else}}<li class="nav-item"><a class="btn btn-sm btn-outline-light ms-{{$row}}-1 mt-2 mt-{{$row}}-0" href="/oidc?next={{.SignInNext}}">{{T "Sign in"}}</a></li>
{{end}}</ul>
</div>
</div>
</nav>
</header>
{{end}}

{{define "footer"}}<footer class="site-footer mt-auto">
<div class="container py-4 d-flex flex-column flex-md-row justify-content-between gap-2">
<p class="mb-0">zuscout · {{T "find data sets, computing units, storage offers and datacenters."}}</p>
<p class="mb-0"><a href="/swagger/">{{T "API documentation"}}</a> · <a href="/swagger/catalog">{{T "Catalog interface"}}</a></p>
<p class="mb-0">{{with .Website}}<a href="{{.}}">{{.}}</a>{{end}}{{if and .Website .Email}} · {{end}}{{with .Email}}<a href="mailto:{{.}}">{{.}}</a>{{end}}</p>
</div>
</footer>
<script src="{{asset "/static/vendor/bootstrap/bootstrap.bundle.min.js"}}"></script>
{{block "scripts" .}}{{end}}
</body>
</html>
{{end}}
