{{define "title"}}Find research resources{{end}}
{{define "head"}}<link rel="canonical" href="{{.PortalURL}}/">
<link rel="alternate" type="text/turtle" href="/catalog.ttl" title="The catalog in DCAT-AP">
<link rel="alternate" type="application/ld+json" href="/catalog.jsonld" title="The catalog in DCAT-AP">
<link rel="alternate" type="application/rdf+xml" href="/catalog.rdf" title="The catalog in DCAT-AP">
{{end}}{{template "header" .}}
<main id="main" class="flex-grow-1">
<section class="hero">
<div class="container py-5">
<h1 class="display-6 fw-semibold mb-3">Find the resources your research needs</h1>
<p class="lead mb-4">Search one catalog for data sets, computing units, storage offers and datacenters, collect what fits in your workspace, and combine it into a workflow.</p>
<form class="hero-search" role="search" action="/search" method="get">
<label class="form-label visually-hidden" for="home-q">Search the catalog</label>
<div class="input-group input-group-lg">
<input class="form-control" type="search" id="home-q" name="q" placeholder="Try “climate”, “GPU” or “genome”" autocomplete="off" autofocus>
<button class="btn btn-light px-4" type="submit">Search</button>
</div>
<p class="form-text mt-2">A word is matched in names, descriptions, types and owners. Search with an empty box to browse everything.</p>
</form>
</div>
</section>

<section class="container py-5" aria-labelledby="types-heading">
<h2 id="types-heading" class="h4 mb-4">What the catalog holds</h2>
<div class="row g-4">
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-data">
<div class="card-body">
<span class="badge rtype rtype-data mb-2">data</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=data">Data sets</a></h3>
<p class="card-text">Published collections: observations, simulations, corpora. Each record says what the data is, where it lives and which protocols reach it.</p>
</div>
</article>
</div>
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-computing">
<div class="card-body">
<span class="badge rtype rtype-computing mb-2">computing</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=computing">Computing units</a></h3>
<p class="card-text">Processing steps you can run: their inputs and outputs, the CPUs, GPUs and memory they need, their code repository and licence.</p>
</div>
</article>
</div>
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-storage">
<div class="card-body">
<span class="badge rtype rtype-storage mb-2">storage</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=storage">Storage offers</a></h3>
<p class="card-text">Places to keep results: size, redundancy, encryption, throughput and what booking costs.</p>
</div>
</article>
</div>
<div class="col-md-6 col-xl-3">
<article class="card h-100 type-card type-datacenter">
<div class="card-body">
<span class="badge rtype rtype-datacenter mb-2">datacenter</span>
<h3 class="h5 card-title"><a class="stretched-link" href="/search?q=&amp;kind=datacenter">Datacenters</a></h3>
<p class="card-text">Where work runs: processors, graphics cards, memory and hosts of each site.</p>
</div>
</article>
</div>
</div>
</section>

<section class="container pb-5" aria-labelledby="how-heading">
<h2 id="how-heading" class="h4 mb-3">How it works</h2>
<ol class="steps">
<li><strong>Search</strong> for a word and open a result to read its full record.</li>
<li><strong>Add</strong> what you need to your <a href="/workspace">workspace</a>.</li>
<li><strong>Draw</strong> a workflow that links your resources in the <a href="/workflow">workflow editor</a>.</li>
<li><strong>Save</strong> it; the <a href="/schedule">schedule</a> page tells what planning its runs takes.</li>
</ol>
<p class="small text-body-secondary mb-0">For harvesters: the catalog's data sets in DCAT-AP as <a href="/catalog.ttl">Turtle</a>, <a href="/catalog.jsonld">JSON-LD</a> and <a href="/catalog.rdf">RDF/XML</a>; for programs, the <a href="/swagger/">JSON API</a>.</p>
</section>
</main>
{{template "footer" .}}
