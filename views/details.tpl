{{define "title"}}{{with getName .data}}{{.}}{{else}}Resource details{{end}}{{end}}
{{define "description"}}{{with .data}}<meta name="description" content="{{with getShortDescription .}}{{.}}{{else}}{{with .Description}}{{.}}{{else}}{{with getName .}}{{.}}{{else}}A resource{{end}} in the zuscout catalog.{{end}}{{end}}">
{{end}}{{end -}}
{{define "head"}}{{with .Canonical}}<link rel="canonical" href="{{.}}">
{{end}}{{end}}
{{/* A computing unit's inputs or outputs: data sets link to their pages. */}}
{{define "io"}}<ul class="list-unstyled">{{range .}}<li>{{if .Name}}<a href="/details/data/{{.ID}}">{{.Name}}</a>{{else}}<code>{{.ID}}</code>{{end}}</li>{{end}}</ul>{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
{{with .data}}{{$t := getType .}}
<script type="application/ld+json">{{recordJSONLD . $.Canonical $.PortalURL}}</script>
<nav aria-label="Breadcrumb">
<ol class="breadcrumb small">
<li class="breadcrumb-item"><a href="/">Home</a></li>
<li class="breadcrumb-item">{{with $.BackTo}}<a href="{{.}}">Back to results</a>{{else}}<a href="/search?q=">Catalog</a>{{end}}</li>
<li class="breadcrumb-item active" aria-current="page">{{with getName .}}{{.}}{{else}}Unnamed resource{{end}}</li>
</ol>
</nav>

<div class="d-flex flex-column flex-md-row gap-4 align-items-md-start mb-4 resource-head">
{{with getLogo .}}<img class="resource-logo resource-logo-lg flex-shrink-0" src="{{.}}" alt="">{{end}}
<div class="flex-grow-1">
<span class="badge rtype rtype-{{$t}} mb-2">{{$t}}</span>
<h1 class="h2 mb-2">{{with getName .}}{{.}}{{else}}Unnamed resource{{end}}</h1>
{{with getShortDescription .}}<p class="lead mb-0">{{.}}</p>{{end}}
</div>
<div class="d-flex flex-column gap-2 flex-shrink-0 resource-actions">
{{if index $.Mine $.Here}}<p class="mb-0 small fw-semibold text-success in-workspace">In your workspace</p>
<form method="post" action="/workspace/remove"><input type="hidden" name="kind" value="{{$.Word}}"><input type="hidden" name="id" value="{{getID .}}"><input type="hidden" name="return_to" value="{{$.Here}}">
<button class="btn btn-outline-danger w-100" type="submit">Remove from workspace</button>
</form>
{{else}}<form method="post">
<input type="hidden" name="name" value="{{getName .}}">
<button class="btn btn-primary w-100" type="submit">Add to workspace</button>
</form>{{end}}
<a class="btn btn-outline-primary" href="/workflow#add={{$t}}:{{getID .}}:{{getName .}}">Open in workflow editor</a>
</div>
</div>

<div class="row g-4">
<div class="col-lg-8">
{{with .Description}}<section class="mb-4" aria-labelledby="about-heading">
<h2 class="h5" id="about-heading">About</h2>
<p style="white-space: pre-line">{{.}}</p>
</section>{{end}}

{{if eq $t "computing"}}
<section class="mb-4" aria-labelledby="run-heading">
<h2 class="h5" id="run-heading">Execution requirements</h2>
{{with .ExecutionRequirements}}<dl class="row mb-0">
{{with .Cpus}}<dt class="col-sm-4">Processor cores</dt><dd class="col-sm-8">{{countOf . "core"}}</dd>{{end}}
{{with .Ram}}<dt class="col-sm-4">Memory (RAM)</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
{{with .Gpus}}<dt class="col-sm-4">Graphics processors</dt><dd class="col-sm-8">{{countOf . "GPU"}}</dd>{{end}}
{{with .DiskIo}}<dt class="col-sm-4">Disk I/O</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
<dt class="col-sm-4">Runs in parallel</dt><dd class="col-sm-8">{{yesNo .Parallel}}</dd>
{{with .ScalingModel}}<dt class="col-sm-4">Scaling model</dt><dd class="col-sm-8">{{scalingModel .}}</dd>{{end}}
</dl>{{else}}<p class="text-body-secondary">The catalog states no requirements for this unit.</p>{{end}}
</section>
<section class="mb-4" aria-labelledby="io-heading">
<h2 class="h5" id="io-heading">Inputs and outputs</h2>
<p class="small text-body-secondary">Inputs and outputs that are data sets of the catalog link to them; the others name formats.</p>
<div class="row">
<div class="col-sm-6">
<h3 class="h6">Inputs</h3>
{{with $.Inputs}}{{template "io" .}}{{else}}<p class="text-body-secondary">None declared.</p>{{end}}
</div>
<div class="col-sm-6">
<h3 class="h6">Outputs</h3>
{{with $.Outputs}}{{template "io" .}}{{else}}<p class="text-body-secondary">None declared.</p>{{end}}
</div>
</div>
</section>
{{with .Repository}}<section class="mb-4" aria-labelledby="repo-heading">
<h2 class="h5" id="repo-heading">Repository</h2>
{{with .Url}}<p class="mb-1"><a href="{{.}}" rel="noopener noreferrer">{{.}}</a></p>{{end}}
{{if .Credentials}}<p class="text-body-secondary small mb-0">Access to the repository needs credentials; ask the owner.</p>{{end}}
</section>{{end}}

{{else if eq $t "datacenter"}}
{{with .Cpu}}<section class="mb-4" aria-labelledby="cpu-heading">
<h2 class="h5" id="cpu-heading">Processors</h2>
<dl class="row mb-0">
{{with .Architecture}}<dt class="col-sm-4">Architecture</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
{{with .Cores}}<dt class="col-sm-4">Cores</dt><dd class="col-sm-8">{{countOf . "core"}}</dd>{{end}}
{{with .Platform}}<dt class="col-sm-4">Platform</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
{{with .MinimumMemory}}<dt class="col-sm-4">Minimum memory</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
<dt class="col-sm-4">Shared with other users</dt><dd class="col-sm-8">{{yesNo .Shared}}</dd>
</dl>
</section>{{end}}
{{with .Gpu}}<section class="mb-4" aria-labelledby="gpu-heading">
<h2 class="h5" id="gpu-heading">Graphics processors</h2>
<div class="table-responsive" tabindex="0" role="region" aria-label="Table of graphics processors"><table class="table table-sm align-middle">
<thead><tr><th scope="col">Model</th><th scope="col" class="text-end">Memory</th><th scope="col" class="text-end">CUDA cores</th><th scope="col" class="text-end">Tensor cores</th></tr></thead>
<tbody>{{range .}}<tr><td>{{with .Model}}{{.}}{{else}}Unnamed{{end}}</td><td class="text-end">{{with .Memory}}{{gibibytes .}}{{end}}</td><td class="text-end">{{with .CudaCores}}{{thousands .}}{{end}}</td><td class="text-end">{{with .TensorCores}}{{thousands .}}{{end}}</td></tr>{{end}}</tbody>
</table></div>
</section>{{end}}
{{with .Ram}}<section class="mb-4" aria-labelledby="ram-heading">
<h2 class="h5" id="ram-heading">Memory</h2>
<dl class="row mb-0">
{{with .Size}}<dt class="col-sm-4">Size</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
<dt class="col-sm-4">Error correction (ECC)</dt><dd class="col-sm-8">{{yesNo .Ecc}}</dd>
</dl>
</section>{{end}}
{{with .Hosts}}<section class="mb-4" aria-labelledby="hosts-heading">
<h2 class="h5" id="hosts-heading">Hosts</h2>
<ul class="list-unstyled">{{range .}}<li><code>{{.}}</code></li>{{end}}</ul>
</section>{{end}}

{{else if eq $t "storage"}}
<section class="mb-4" aria-labelledby="storage-heading">
<h2 class="h5" id="storage-heading">Storage offer</h2>
<dl class="row mb-0">
{{with .Size}}<dt class="col-sm-4">Size</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
{{with .Redundancy}}<dt class="col-sm-4">Redundancy</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
<dt class="col-sm-4">Encrypted</dt><dd class="col-sm-8">{{yesNo .Encryption}}</dd>
{{with .Throughput}}<dt class="col-sm-4">Throughput</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
</dl>
</section>

{{else if eq $t "data"}}
{{if or .Location .Protocol}}<section class="mb-4" aria-labelledby="access-heading">
<h2 class="h5" id="access-heading">Access</h2>
<dl class="row mb-0">
{{with .Location}}<dt class="col-sm-4">Location</dt><dd class="col-sm-8">{{if isWebLink .}}<a class="text-break" href="{{.}}" rel="noopener noreferrer">{{.}}</a>{{else}}<code class="text-break">{{.}}</code>{{end}}</dd>{{end}}
{{with .Protocol}}<dt class="col-sm-4">Protocols</dt><dd class="col-sm-8">{{range .}}<span class="badge text-bg-light border me-1">{{.}}</span>{{end}}</dd>{{end}}
</dl>
</section>{{end}}
{{with .Example}}<section class="mb-4" aria-labelledby="example-heading">
<h2 class="h5" id="example-heading">Example</h2>
<pre class="bg-white border rounded p-3 small mb-0" tabindex="0" role="region" aria-label="Example text"><code>{{.}}</code></pre>
</section>{{end}}
{{end}}
</div>

<div class="col-lg-4">
<aside class="card" aria-labelledby="facts-heading">
<div class="card-body">
<h2 class="h6 card-title" id="facts-heading">At a glance</h2>
<dl class="mb-0 small">
<dt>Identifier</dt><dd><code class="text-break">{{getID .}}</code></dd>
{{range resourceKinds}}{{if eq .Word $t}}<dt>Kind</dt><dd>{{.Singular}}</dd>{{end}}{{end}}
{{if eq $t "computing"}}
{{with .Owner}}<dt>Owner</dt><dd>{{.}}</dd>{{end}}
{{with .License}}<dt>Licence</dt><dd>{{.}}</dd>{{end}}
{{with .Price}}<dt>Price</dt><dd>{{price .}}</dd>{{end}}
{{else if eq $t "datacenter"}}
{{with .Acronym}}<dt>Acronym</dt><dd>{{.}}</dd>{{end}}
{{with .Owner}}<dt>Owner</dt><dd>{{.}}</dd>{{end}}
{{with .BookingPrice}}<dt>Booking price</dt><dd>{{price .}}</dd>{{end}}
{{with $.Hosted}}<dt>Storage offers here</dt><dd><ul class="list-unstyled mb-0">{{range .}}<li><a href="{{.Path}}">{{.Name}}</a></li>{{end}}</ul></dd>{{end}}
{{else if eq $t "storage"}}
{{with .DCacronym}}<dt>Datacenter</dt><dd>{{with $.Datacenter}}<a href="{{.Path}}">{{.Name}}</a> ({{end}}{{.}}{{if $.Datacenter}}){{end}}</dd>{{end}}
{{with .BookingPrice}}<dt>Booking price</dt><dd>{{price .}}</dd>{{end}}
{{else if eq $t "data"}}
{{with .Dtype}}<dt>Data type</dt><dd>{{.}}</dd>{{end}}
{{end}}
</dl>
</div>
</aside>
</div>
</div>
{{end}}
</div>
</main>
{{template "footer" .}}
