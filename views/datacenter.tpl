{{define "title"}}Datacenters{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<h1 class="h2 mb-3">Datacenters</h1>
<p class="lead">Datacenters are the sites where computing units run and storage offers live.</p>
<div class="row g-4">
<div class="col-md-6">
<h2 class="h5">What a datacenter record tells you</h2>
<ul>
<li><strong>Processors</strong>: architecture, cores, platform, and whether they are shared.</li>
<li><strong>Graphics processors</strong>: model, memory, CUDA and tensor cores of each kind.</li>
<li><strong>Memory</strong>: size, and whether it corrects errors (ECC).</li>
<li><strong>Hosts</strong> and the <strong>booking price</strong>.</li>
</ul>
</div>
<div class="col-md-6">
<h2 class="h5">Find one</h2>
<p><a href="/search?q=&amp;kind=datacenter">List all datacenters</a>, or search for a site's name, its acronym or its owner.</p>
<form class="d-flex gap-2" role="search" action="/search" method="get">
<label class="visually-hidden" for="dc-q">Search datacenters</label>
<input type="hidden" name="kind" value="datacenter">
<input class="form-control" type="search" id="dc-q" name="q">
<button class="btn btn-primary" type="submit">Search</button>
</form>
<p class="mt-3 mb-0"><a href="/map">See where they are on the map</a>.</p>
</div>
</div>
</div>
</main>
{{template "footer" .}}
