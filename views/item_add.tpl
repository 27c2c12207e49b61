{{define "title"}}Contribute a resource{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<div class="row justify-content-center">
<div class="col-lg-8">
<h1 class="h2 mb-3">Contribute a resource</h1>
<p class="lead">Resources enter the catalog through its maintainers, so that every record is complete and correct.</p>
<div class="card"><div class="card-body">
<h2 class="h5">What to send us</h2>
<ul>
<li>The kind of resource: data set, computing unit, storage offer or datacenter.</li>
<li>A name, a one-line summary and a full description.</li>
<li>Who owns it and under which licence or price it is offered.</li>
<li>For data: where it lives and which protocols reach it. For computing units: the repository, inputs, outputs and the CPUs, GPUs and memory they need.</li>
</ul>
<p class="mb-0">{{with .Email}}Write to <a href="mailto:{{.}}">{{.}}</a>.{{else}}Contact the catalog's maintainers.{{end}}{{with .Website}} More about the project on <a href="{{.}}">{{.}}</a>.{{end}}</p>
</div></div>
<p class="mt-4"><a href="/search">Search what is already there</a> before you send a new resource.</p>
</div>
</div>
</div>
</main>
{{template "footer" .}}
