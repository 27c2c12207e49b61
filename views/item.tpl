{{define "title"}}Partners and contributions{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<h1 class="h2 mb-3">Partners and contributions</h1>
<p class="lead">The catalog is filled by the institutions that share their data, software, storage and computing time.</p>
<div class="row g-4">
<div class="col-md-6 col-lg-4">
<div class="card h-100"><div class="card-body">
<h2 class="h5">Data providers</h2>
<p class="mb-0">Observatories, archives and labs that publish data sets with their location and access protocols.</p>
</div></div>
</div>
<div class="col-md-6 col-lg-4">
<div class="card h-100"><div class="card-body">
<h2 class="h5">Software authors</h2>
<p class="mb-0">Teams that package their analysis code as computing units with clear inputs, outputs and requirements.</p>
</div></div>
</div>
<div class="col-md-6 col-lg-4">
<div class="card h-100"><div class="card-body">
<h2 class="h5">Infrastructure operators</h2>
<p class="mb-0">Datacenters and storage services that offer capacity to researchers at published prices.</p>
</div></div>
</div>
</div>
<section class="mt-5" aria-labelledby="contribute-heading">
<h2 id="contribute-heading" class="h4">Contribute a resource</h2>
<p>Do you run a service or publish data that belongs here? <a href="/item/add">Tell us about it</a>{{with .Email}} or write to <a href="mailto:{{.}}">{{.}}</a>{{end}}.</p>
</section>
</div>
</main>
{{template "footer" .}}
