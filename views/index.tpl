{{define "title"}}{{T "Find research resources"}}{{end}}
{{define "head"}}<link rel="canonical" href="{{.PortalURL}}/">
<link rel="alternate" type="text/turtle" href="/catalog.ttl" title="{{T "The catalog in DCAT-AP"}}">
<link rel="alternate" type="application/ld+json" href="/catalog.jsonld" title="{{T "The catalog in DCAT-AP"}}">
<link rel="alternate" type="application/rdf+xml" href="/catalog.rdf" title="{{T "The catalog in DCAT-AP"}}">
{{end}}{{template "header" .}}
<main id="main" class="flex-grow-1">
<section class="hero">
<div class="container py-5">
<h1 class="display-6 fw-semibold mb-3">{{T "Find the resources your research needs"}}</h1>
<p class="lead mb-4">{{T "Search one catalog for data sets, computing units, storage offers and datacenters, collect what fits in your workspace, and combine it into a workflow."}}</p>
<form class="hero-search" role="search" action="/search" method="get">
<label class="form-label visually-hidden" for="home-q">{{T "Search the catalog"}}</label>
<div class="input-group input-group-lg">
<input class="form-control" type="search" id="home-q" name="q" placeholder="{{T "Try “climate”, “GPU” or “genome”"}}" autocomplete="off" autofocus>
<button class="btn btn-light px-4" type="submit">{{T "Search"}}</button>
</div>
<p class="form-text mt-2">{{T "A word is matched in names, descriptions, types and owners. Search with an empty box to browse everything."}}</p>
</form>
</div>
</section>

<section class="container py-5" aria-labelledby="types-heading">
<h2 id="types-heading" class="h4 mb-4">{{T "What the catalog holds"}}</h2>
<div class="row g-4">
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-data">
<div class="card-body">
<span class="badge rtype rtype-data mb-2">{{T "data"}}</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=data">{{T "Data sets"}}</a></h3>
<p class="card-text">{{T "Published collections: observations, simulations, corpora. Each record says what the data is, where it lives and which protocols reach it."}}</p>
</div>
</article>
</div>
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-computing">
<div class="card-body">
<span class="badge rtype rtype-computing mb-2">{{T "computing"}}</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=computing">{{T "Computing units"}}</a></h3>
<p class="card-text">{{T "Processing steps you can run: their inputs and outputs, the CPUs, GPUs and memory they need, their code repository and licence."}}</p>
</div>
</article>
</div>
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-storage">
<div class="card-body">
<span class="badge rtype rtype-storage mb-2">{{T "storage"}}</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=storage">{{T "Storage offers"}}</a></h3>
<p class="card-text">{{T "Places to keep results: size, redundancy, encryption, throughput and what booking costs."}}</p>
</div>
</article>
</div>
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-datacenter">
<div class="card-body">
<span class="badge rtype rtype-datacenter mb-2">{{T "datacenter"}}</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=datacenter">{{T "Datacenters"}}</a></h3>
<p class="card-text">{{T "Where work runs: processors, graphics cards, memory and hosts of each site."}}</p>
</div>
</article>
</div>
</div>
</section>

<section class="container pb-5" aria-labelledby="how-heading">
<h2 id="how-heading" class="h4 mb-3">{{T "How it works"}}</h2>
<ol class="steps">
<li>{{T "Search for a word and open a result to read its full record."}}</li>
<li><a href="/workspace">{{T "Add what you need to your workspace."}}</a></li>
<li><a href="/workflow">{{T "Draw a workflow that links your resources in the workflow editor."}}</a></li>
<li><a href="/schedule">{{T "Save it: the schedule page tells what planning its runs takes."}}</a></li>
</ol>
<p class="small text-body-secondary mb-0">{{T "For harvesters, the catalog's data sets in DCAT-AP:"}} <a href="/catalog.ttl">Turtle</a>, <a href="/catalog.jsonld">JSON-LD</a>, <a href="/catalog.rdf">RDF/XML</a>. <a href="/swagger/">{{T "For programs, the JSON API."}}</a></p>
</section>
</main>
{{template "footer" .}}
