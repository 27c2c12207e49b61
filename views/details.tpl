{{define "title"}}{{with getName .data}}{{.}}{{else}}{{T "Resource details"}}{{end}}{{end}}
{{define "description"}}{{with .data}}<meta name="description" content="{{with getShortDescription .}}{{.}}{{else}}{{with .Description}}{{.}}{{else}}{{with getName .}}{{printf (T "%s in the zuscout catalog.") .}}{{else}}{{T "A resource in the zuscout catalog."}}{{end}}{{end}}{{end}}">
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
<nav aria-label="{{T "Breadcrumb"}}">
<ol class="breadcrumb small">
<li class="breadcrumb-item"><a href="/">{{T "Home"}}</a></li>
<li class="breadcrumb-item">{{with $.BackTo}}<a href="{{.}}">{{T "Back to results"}}</a>{{else}}<a href="/search?q=">{{T "Catalog"}}</a>{{end}}</li>
<li class="breadcrumb-item active" aria-current="page">{{with getName .}}{{.}}{{else}}{{T "Unnamed resource"}}{{end}}</li>
</ol>
</nav>

<div class="d-flex flex-column flex-md-row gap-4 align-items-md-start mb-4 resource-head">
{{with getLogo .}}<img class="resource-logo resource-logo-lg flex-shrink-0" src="{{.}}" alt="">{{end}}
<div class="flex-grow-1">
<span class="badge rtype rtype-{{$t}} mb-2">{{template "kind-name" $t}}</span>
<h1 class="h2 mb-2">{{with getName .}}{{.}}{{else}}{{T "Unnamed resource"}}{{end}}</h1>
{{with getShortDescription .}}<p class="lead mb-0">{{.}}</p>{{end}}
</div>
<div class="d-flex flex-column gap-2 flex-shrink-0 resource-actions">
{{if index $.Mine $.Here}}<p class="mb-0 small fw-semibold text-success in-workspace">{{T "In your workspace"}}</p>
<form method="post" action="/workspace/remove"><input type="hidden" name="kind" value="{{$.Word}}"><input type="hidden" name="id" value="{{getID .}}"><input type="hidden" name="return_to" value="{{$.Here}}">
<button class="btn btn-outline-danger w-100" type="submit">{{T "Remove from workspace"}}</button>
</form>
{{else}}<form method="post">
<input type="hidden" name="name" value="{{getName .}}">
<button class="btn btn-primary w-100" type="submit">{{T "Add to workspace"}}</button>
</form>{{end}}
<a class="btn btn-outline-primary" href="/workflow#add={{$t}}:{{getID .}}:{{getName .}}">{{T "Open in workflow editor"}}</a>
</div>
</div>

<div class="row g-4">
<div class="col-lg-8">
{{with .Description}}<section class="mb-4" aria-labelledby="about-heading">
<h2 class="h5" id="about-heading">{{T "About"}}</h2>
<p style="white-space: pre-line">{{.}}</p>
</section>{{end}}

{{if eq $t "computing"}}
<section class="mb-4" aria-labelledby="run-heading">
<h2 class="h5" id="run-heading">{{T "Execution requirements"}}</h2>
{{with .ExecutionRequirements}}<dl class="row mb-0">
{{with .Cpus}}<dt class="col-sm-4">{{T "Processor cores"}}</dt><dd class="col-sm-8">{{countOf . "core"}}</dd>{{end}}
{{with .Ram}}<dt class="col-sm-4">{{T "Memory (RAM)"}}</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
{{with .Gpus}}<dt class="col-sm-4">{{T "Graphics processors"}}</dt><dd class="col-sm-8">{{countOf . "GPU"}}</dd>{{end}}
{{with .DiskIo}}<dt class="col-sm-4">{{T "Disk I/O"}}</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
<dt class="col-sm-4">{{T "Runs in parallel"}}</dt><dd class="col-sm-8">{{yesNo .Parallel}}</dd>
{{with .ScalingModel}}<dt class="col-sm-4">{{T "Scaling model"}}</dt><dd class="col-sm-8">{{scalingModel .}}</dd>{{end}}
</dl>{{else}}<p class="text-body-secondary">{{T "The catalog states no requirements for this unit."}}</p>{{end}}
</section>
<section class="mb-4" aria-labelledby="io-heading">
<h2 class="h5" id="io-heading">{{T "Inputs and outputs"}}</h2>
<p class="small text-body-secondary">{{T "Inputs and outputs that are data sets of the catalog link to them; the others name formats."}}</p>
<div class="row">
<div class="col-sm-6">
<h3 class="h6">{{T "Inputs"}}</h3>
{{with $.Inputs}}{{template "io" .}}{{else}}<p class="text-body-secondary">{{T "None declared."}}</p>{{end}}
</div>
<div class="col-sm-6">
<h3 class="h6">{{T "Outputs"}}</h3>
{{with $.Outputs}}{{template "io" .}}{{else}}<p class="text-body-secondary">{{T "None declared."}}</p>{{end}}
</div>
</div>
</section>
{{with .Repository}}<section class="mb-4" aria-labelledby="repo-heading">
<h2 class="h5" id="repo-heading">{{T "Repository"}}</h2>
{{with .Url}}<p class="mb-1"><a href="{{.}}" rel="noopener noreferrer">{{.}}</a></p>{{end}}
{{if .Credentials}}<p class="text-body-secondary small mb-0">{{T "Access to the repository needs credentials; ask the owner."}}</p>{{end}}
</section>{{end}}

{{else if eq $t "datacenter"}}
{{with .Cpu}}<section class="mb-4" aria-labelledby="cpu-heading">
<h2 class="h5" id="cpu-heading">{{T "Processors"}}</h2>
<dl class="row mb-0">
{{with .Architecture}}<dt class="col-sm-4">{{T "Architecture"}}</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
{{with .Cores}}<dt class="col-sm-4">{{T "Cores"}}</dt><dd class="col-sm-8">{{countOf . "core"}}</dd>{{end}}
{{with .Platform}}<dt class="col-sm-4">{{T "Platform"}}</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
{{with .MinimumMemory}}<dt class="col-sm-4">{{T "Minimum memory"}}</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
<dt class="col-sm-4">{{T "Shared with other users"}}</dt><dd class="col-sm-8">{{yesNo .Shared}}</dd>
</dl>
</section>{{end}}
{{with .Gpu}}<section class="mb-4" aria-labelledby="gpu-heading">
<h2 class="h5" id="gpu-heading">{{T "Graphics processors"}}</h2>
<div class="table-responsive" tabindex="0" role="region" aria-label="{{T "Table of graphics processors"}}"><table class="table table-sm align-middle">
<thead><tr><th scope="col">{{T "Model"}}</th><th scope="col" class="text-end">{{T "Memory"}}</th><th scope="col" class="text-end">{{T "CUDA cores"}}</th><th scope="col" class="text-end">{{T "Tensor cores"}}</th></tr></thead>
<tbody>{{range .}}<tr><td>{{with .Model}}{{.}}{{else}}{{T "Unnamed"}}{{end}}</td><td class="text-end">{{with .Memory}}{{gibibytes .}}{{end}}</td><td class="text-end">{{with .CudaCores}}{{thousands .}}{{end}}</td><td class="text-end">{{with .TensorCores}}{{thousands .}}{{end}}</td></tr>{{end}}</tbody>
</table></div>
</section>{{end}}
{{with .Ram}}<section class="mb-4" aria-labelledby="ram-heading">
<h2 class="h5" id="ram-heading">{{T "Memory"}}</h2>
<dl class="row mb-0">
{{with .Size}}<dt class="col-sm-4">{{T "Size"}}</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
<dt class="col-sm-4">{{T "Error correction (ECC)"}}</dt><dd class="col-sm-8">{{yesNo .Ecc}}</dd>
</dl>
</section>{{end}}
{{with .Hosts}}<section class="mb-4" aria-labelledby="hosts-heading">
<h2 class="h5" id="hosts-heading">{{T "Hosts"}}</h2>
<ul class="list-unstyled">{{range .}}<li><code>{{.}}</code></li>{{end}}</ul>
</section>{{end}}

{{else if eq $t "storage"}}
<section class="mb-4" aria-labelledby="storage-heading">
<h2 class="h5" id="storage-heading">{{T "Storage offer"}}</h2>
<dl class="row mb-0">
{{with .Size}}<dt class="col-sm-4">{{T "Size"}}</dt><dd class="col-sm-8">{{gibibytes .}}</dd>{{end}}
{{with .Redundancy}}<dt class="col-sm-4">{{T "Redundancy"}}</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
<dt class="col-sm-4">{{T "Encrypted"}}</dt><dd class="col-sm-8">{{yesNo .Encryption}}</dd>
{{with .Throughput}}<dt class="col-sm-4">{{T "Throughput"}}</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
</dl>
</section>

{{else if eq $t "data"}}
{{if or .Location .Protocol}}<section class="mb-4" aria-labelledby="access-heading">
<h2 class="h5" id="access-heading">{{T "Access"}}</h2>
<dl class="row mb-0">
{{with .Location}}<dt class="col-sm-4">{{T "Location"}}</dt><dd class="col-sm-8">{{if isWebLink .}}<a class="text-break" href="{{.}}" rel="noopener noreferrer">{{.}}</a>{{else}}<code class="text-break">{{.}}</code>{{end}}</dd>{{end}}
{{with .Protocol}}<dt class="col-sm-4">{{T "Protocols"}}</dt><dd class="col-sm-8">{{range .}}<span class="badge text-bg-light border me-1">{{.}}</span>{{end}}</dd>{{end}}
</dl>
</section>{{end}}
{{with .Example}}<section class="mb-4" aria-labelledby="example-heading">
<h2 class="h5" id="example-heading">{{T "Example"}}</h2>
<pre class="bg-white border rounded p-3 small mb-0" tabindex="0" role="region" aria-label="{{T "Example text"}}"><code>{{.}}</code></pre>
</section>{{end}}
{{end}}
</div>

<div class="col-lg-4">
<aside class="card" aria-labelledby="facts-heading">
<div class="card-body">
<h2 class="h6 card-title" id="facts-heading">{{T "At a glance"}}</h2>
<dl class="mb-0 small">
<dt>{{T "Identifier"}}</dt><dd><code class="text-break">{{getID .}}</code></dd>
{{range resourceKinds}}{{if eq .Word $t}}<dt>{{T "Kind"}}</dt><dd>{{.Singular}}</dd>{{end}}{{end}}
{{if eq $t "computing"}}
{{with .Owner}}<dt>{{T "Owner"}}</dt><dd>{{.}}</dd>{{end}}
{{with .License}}<dt>{{T "Licence"}}</dt><dd>{{.}}</dd>{{end}}
{{with .Price}}<dt>{{T "Price"}}</dt><dd>{{price .}}</dd>{{end}}
{{else if eq $t "datacenter"}}
{{with .Acronym}}<dt>{{T "Acronym"}}</dt><dd>{{.}}</dd>{{end}}
{{with .Owner}}<dt>{{T "Owner"}}</dt><dd>{{.}}</dd>{{end}}
{{with .BookingPrice}}<dt>{{T "Booking price"}}</dt><dd>{{price .}}</dd>{{end}}
{{with $.Hosted}}<dt>{{T "Storage offers here"}}</dt><dd><ul class="list-unstyled mb-0">{{range .}}<li><a href="{{.Path}}">{{.Name}}</a></li>{{end}}</ul></dd>{{end}}
{{else if eq $t "storage"}}
{{with .DCacronym}}<dt>{{T "Datacenter"}}</dt><dd>{{with $.Datacenter}}<a href="{{.Path}}">{{.Name}}</a> ({{end}}{{.}}{{if $.Datacenter}}){{end}}</dd>{{end}}
{{with .BookingPrice}}<dt>{{T "Booking price"}}</dt><dd>{{price .}}</dd>{{end}}
{{else if eq $t "data"}}
{{with .Dtype}}<dt>{{T "Data type"}}</dt><dd>{{.}}</dd>{{end}}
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
