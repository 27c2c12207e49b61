{{/* The shared page frame. A page defines "title" (and, when it needs them, "description" — a
     <meta name="description"> —, "head" and "scripts"), then
     writes {{template "header" .}} its <main> {{template "footer" .}}. Failure pages are
     titled with their status's title alone. */}}
{{define "header"}}<!DOCTYPE html>
<html lang="{{or .Lang "en"}}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{if .FailurePage}}{{.Title}}{{else}}{{block "title" .}}Resource catalog{{end}} · zuscout{{end}}</title>
{{block "description" .}}<meta name="description" content="zuscout: find data sets, computing units, storage offers and datacenters of the research infrastructure.">
{{end}}<link rel="icon" href="/favicon.ico">
<link rel="stylesheet" href="{{asset "/static/vendor/bootstrap/bootstrap.min.css"}}">
<link rel="stylesheet" href="{{asset "/static/css/site.css"}}">
{{block "head" .}}{{end}}</head>
<body class="d-flex flex-column min-vh-100">
<a class="visually-hidden-focusable skip-link" href="#main">Skip to content</a>
{{block "skip-links" .}}{{end}}<header class="site-header">
<nav class="navbar navbar-expand-xl navbar-dark" aria-label="Main">
<div class="container">
<a class="navbar-brand d-flex align-items-center gap-2" href="/">
<svg class="brand-mark" width="28" height="28" viewBox="0 0 32 32" aria-hidden="true"><circle cx="14" cy="14" r="9" fill="none" stroke="currentColor" stroke-width="3"/><path d="M21 21l7 7" stroke="currentColor" stroke-width="3" stroke-linecap="round"/><circle cx="14" cy="14" r="3" fill="currentColor"/></svg>
<span>zuscout</span></a>
<button class="navbar-toggler" type="button" data-bs-toggle="collapse" data-bs-target="#site-nav" aria-controls="site-nav" aria-expanded="false" aria-label="Show navigation">
<span class="navbar-toggler-icon"></span></button>
<div class="collapse navbar-collapse" id="site-nav">
<ul class="navbar-nav me-auto mb-2 mb-xl-0">
<li class="nav-item"><a class="nav-link" href="/workspace">Workspace</a></li>
<li class="nav-item"><a class="nav-link" href="/workflow">Workflow editor</a></li>
<li class="nav-item"><a class="nav-link" href="/datacenter">Datacenters</a></li>
<li class="nav-item"><a class="nav-link" href="/map">Map</a></li>
<li class="nav-item"><a class="nav-link" href="/schedule">Schedule</a></li>
<li class="nav-item"><a class="nav-link" href="/partner">Partners</a></li>
</ul>
<form class="d-flex header-search" role="search" aria-label="Site" action="/search" method="get">
<label class="visually-hidden" for="header-q">Search the catalog</label>
<input class="form-control form-control-sm me-2" type="search" id="header-q" name="q" placeholder="Search the catalog" autocomplete="off">
<button class="btn btn-sm btn-light" type="submit">Search</button>
</form>
<ul class="navbar-nav ms-xl-2 align-items-xl-center">
{{if .SignedInAs}}<li class="nav-item dropdown">
<a class="nav-link dropdown-toggle account-menu" href="/user" id="account-menu" role="button" data-bs-toggle="dropdown" aria-expanded="false" title="Signed in as {{.SignedInAs}}"><span class="visually-hidden">Signed in as </span><span class="signed-in-as text-truncate">{{.SignedInAs}}</span></a>
<ul class="dropdown-menu dropdown-menu-end" aria-labelledby="account-menu">
<li><a class="dropdown-item" href="/user">Account</a></li>
<li><hr class="dropdown-divider"></li>
<li><form method="post" action="/logout"><input type="hidden" name="next" value="{{.SignInNext}}"><button class="dropdown-item" type="submit">Sign out</button></form></li>
</ul>
</li>
{{else}}<li class="nav-item"><a class="btn btn-sm btn-outline-light ms-xl-1 mt-2 mt-xl-0" href="/oidc?next={{.SignInNext}}">Sign in</a></li>
{{end}}</ul>
</div>
</div>
</nav>
</header>
{{end}}

{{define "footer"}}<footer class="site-footer mt-auto">
<div class="container py-4 d-flex flex-column flex-md-row justify-content-between gap-2">
<p class="mb-0">zuscout · find data sets, computing units, storage offers and datacenters.</p>
<p class="mb-0"><a href="/swagger/">API documentation</a> · <a href="/swagger/catalog">Catalog interface</a></p>
<p class="mb-0">{{with .Website}}<a href="{{.}}">{{.}}</a>{{end}}{{if and .Website .Email}} · {{end}}{{with .Email}}<a href="mailto:{{.}}">{{.}}</a>{{end}}</p>
</div>
</footer>
<script src="{{asset "/static/vendor/bootstrap/bootstrap.bundle.min.js"}}"></script>
{{block "scripts" .}}{{end}}
</body>
</html>
{{end}}
