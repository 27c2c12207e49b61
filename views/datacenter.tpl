{{define "title"}}{{T "Datacenters"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<h1 class="h2 mb-3">{{T "Datacenters"}}</h1>
<p class="lead">{{T "Datacenters are the sites where computing units run and storage offers live."}}</p>
<div class="row g-4">
<div class="col-md-6">
<h2 class="h5">{{T "What a datacenter record tells you"}}</h2>
<ul>
<li>{{$item := textPieces (T "%s: %s")}}<strong>{{T "Processors"}}</strong>{{index $item 1}}{{T "architecture, cores, platform, and whether they are shared."}}</li>
<li><strong>{{T "Graphics processors"}}</strong>{{index $item 1}}{{T "model, memory, CUDA and tensor cores of each kind."}}</li>
<li><strong>{{T "Memory"}}</strong>{{index $item 1}}{{T "size, and whether it corrects errors (ECC)."}}</li>
<li>{{$hosts := textPieces (T "%s and the %s.")}}{{index $hosts 0}}<strong>{{T "Hosts"}}</strong>{{index $hosts 1}}<strong>{{T "booking price"}}</strong>{{index $hosts 2}}</li>
</ul>
</div>
<div class="col-md-6">
<h2 class="h5">{{T "Find one"}}</h2>
<p>{{$find := textPieces (T "%s, or search for a site's name, its acronym or its owner.")}}{{index $find 0}}<a href="/search?q=&amp;kind=datacenter">{{T "List all datacenters"}}</a>{{index $find 1}}</p>
<form class="d-flex gap-2" role="search" action="/search" method="get">
<label class="visually-hidden" for="dc-q">{{T "Search datacenters"}}</label>
<input type="hidden" name="kind" value="datacenter">
<input class="form-control" type="search" id="dc-q" name="q">
<button class="btn btn-primary" type="submit">{{T "Search"}}</button>
</form>
<p class="mt-3 mb-0"><a href="/map">{{T "See where they are on the map"}}</a>.</p>
</div>
</div>
</div>
</main>
{{template "footer" .}}
