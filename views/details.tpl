{{define "title"}}{{with getName .data}}{{.}}{{else}}Resource details{{end}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
{{with .data}}{{$t := getType .}}
<nav aria-label="Breadcrumb">
<ol class="breadcrumb small">
<li class="breadcrumb-item"><a href="/">Home</a></li>
<li class="breadcrumb-item"><a href="/search?q=">Catalog</a></li>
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
<form method="post">
<button class="btn btn-primary w-100" type="submit">Add to workspace</button>
</form>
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
<dt class="col-sm-4">CPUs</dt><dd class="col-sm-8">{{.Cpus}}</dd>
<dt class="col-sm-4">Memory (RAM)</dt><dd class="col-sm-8">{{.Ram}}</dd>
<dt class="col-sm-4">GPUs</dt><dd class="col-sm-8">{{with .Gpus}}{{.}}{{else}}None{{end}}</dd>
{{with .DiskIo}}<dt class="col-sm-4">Disk I/O</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
<dt class="col-sm-4">Runs in parallel</dt><dd class="col-sm-8">{{if .Parallel}}Yes{{else}}No{{end}}</dd>
{{with .ScalingModel}}<dt class="col-sm-4">Scaling model</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
</dl>{{else}}<p class="text-body-secondary">The catalog states no requirements for this unit.</p>{{end}}
</section>
<section class="mb-4" aria-labelledby="io-heading">
<h2 class="h5" id="io-heading">Inputs and outputs</h2>
<div class="row">
<div class="col-sm-6">
<h3 class="h6">Inputs</h3>
{{with .Dinputs}}<ul class="list-unstyled">{{range .}}<li><code>{{.}}</code></li>{{end}}</ul>{{else}}<p class="text-body-secondary">None declared.</p>{{end}}
</div>
<div class="col-sm-6">
<h3 class="h6">Outputs</h3>
{{with .Doutputs}}<ul class="list-unstyled">{{range .}}<li><code>{{.}}</code></li>{{end}}</ul>{{else}}<p class="text-body-secondary">None declared.</p>{{end}}
</div>
</div>
</section>
{{with .Repository}}<section class="mb-4" aria-labelledby="repo-heading">
<h2 class="h5" id="repo-heading">Repository</h2>
{{with .Url}}<p class="mb-1"><a href="{{.}}" rel="noopener noreferrer">{{.}}</a></p>{{end}}
{{if .Credentials}}<p class="text-body-secondary small mb-0">Access to the repository needs credentials; ask the owner.</p>{{end}}
</section>{{end}}

{{else if eq $t "datacenter"}}
<section class="mb-4" aria-labelledby="cpu-heading">
<h2 class="h5" id="cpu-heading">Processors</h2>
{{with .Cpu}}<dl class="row mb-0">
{{with .Architecture}}<dt class="col-sm-4">Architecture</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
<dt class="col-sm-4">Cores</dt><dd class="col-sm-8">{{.Cores}}</dd>
{{with .Platform}}<dt class="col-sm-4">Platform</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
{{with .MinimumMemory}}<dt class="col-sm-4">Minimum memory</dt><dd class="col-sm-8">{{.}}</dd>{{end}}
<dt class="col-sm-4">Shared</dt><dd class="col-sm-8">{{if .Shared}}Yes{{else}}No, dedicated{{end}}</dd>
</dl>{{else}}<p class="text-body-secondary">Not stated.</p>{{end}}
</section>
<section class="mb-4" aria-labelledby="gpu-heading">
<h2 class="h5" id="gpu-heading">Graphics processors</h2>
{{with .Gpu}}<div class="table-responsive"><table class="table table-sm align-middle">
<thead><tr><th scope="col">Model</th><th scope="col" class="text-end">Memory</th><th scope="col" class="text-end">CUDA cores</th><th scope="col" class="text-end">Tensor cores</th></tr></thead>
<tbody>{{range .}}<tr><td>{{with .Model}}{{.}}{{else}}Unnamed{{end}}</td><td class="text-end">{{.Memory}}</td><td class="text-end">{{.CudaCores}}</td><td class="text-end">{{.TensorCores}}</td></tr>{{end}}</tbody>
</table></div>{{else}}<p class="text-body-secondary">None.</p>{{end}}
</section>
<section class="mb-4" aria-labelledby="ram-heading">
<h2 class="h5" id="ram-heading">Memory</h2>
{{with .Ram}}<dl class="row mb-0">
<dt class="col-sm-4">Size</dt><dd class="col-sm-8">{{.Size}}</dd>
<dt class="col-sm-4">Error correction (ECC)</dt><dd class="col-sm-8">{{if .Ecc}}Yes{{else}}No{{end}}</dd>
</dl>{{else}}<p class="text-body-secondary">Not stated.</p>{{end}}
</section>
<section class="mb-4" aria-labelledby="hosts-heading">
<h2 class="h5" id="hosts-heading">Hosts</h2>
{{with .Hosts}}<ul class="list-unstyled">{{range .}}<li><code>{{.}}</code></li>{{end}}</ul>{{else}}<p class="text-body-secondary">None listed.</p>{{end}}
</section>

{{else if eq $t "storage"}}
<section class="mb-4" aria-labelledby="storage-heading">
<h2 class="h5" id="storage-heading">Storage offer</h2>
<dl class="row mb-0">
<dt class="col-sm-4">Size</dt><dd class="col-sm-8">{{.Size}}</dd>
<dt class="col-sm-4">Redundancy</dt><dd class="col-sm-8">{{with .Redundancy}}{{.}}{{else}}Not stated{{end}}</dd>
<dt class="col-sm-4">Encryption</dt><dd class="col-sm-8">{{if .Encryption}}Encrypted{{else}}Not encrypted{{end}}</dd>
<dt class="col-sm-4">Throughput</dt><dd class="col-sm-8">{{with .Throughput}}{{.}}{{else}}Not stated{{end}}</dd>
</dl>
</section>

{{else if eq $t "data"}}
<section class="mb-4" aria-labelledby="access-heading">
<h2 class="h5" id="access-heading">Access</h2>
<dl class="row mb-0">
<dt class="col-sm-4">Location</dt><dd class="col-sm-8">{{with .Location}}<code class="text-break">{{.}}</code>{{else}}Not stated{{end}}</dd>
<dt class="col-sm-4">Protocols</dt><dd class="col-sm-8">{{with .Protocol}}{{range .}}<span class="badge text-bg-light border me-1">{{.}}</span>{{end}}{{else}}Not stated{{end}}</dd>
</dl>
</section>
{{with .Example}}<section class="mb-4" aria-labelledby="example-heading">
<h2 class="h5" id="example-heading">Example</h2>
<pre class="bg-white border rounded p-3 small mb-0"><code>{{.}}</code></pre>
</section>{{end}}
{{end}}
</div>

<div class="col-lg-4">
<aside class="card" aria-labelledby="facts-heading">
<div class="card-body">
<h2 class="h6 card-title" id="facts-heading">At a glance</h2>
<dl class="mb-0 small">
<dt>Identifier</dt><dd><code class="text-break">{{getID .}}</code></dd>
{{with .Type_}}<dt>Kind</dt><dd>{{.}}</dd>{{end}}
{{if eq $t "computing"}}
{{with .Owner}}<dt>Owner</dt><dd>{{.}}</dd>{{end}}
<dt>Licence</dt><dd>{{with .License}}{{.}}{{else}}Not stated{{end}}</dd>
<dt>Price</dt><dd>{{with .Price}}{{.}}{{else}}Not stated{{end}}</dd>
{{else if eq $t "datacenter"}}
{{with .Acronym}}<dt>Acronym</dt><dd>{{.}}</dd>{{end}}
{{with .Owner}}<dt>Owner</dt><dd>{{.}}</dd>{{end}}
<dt>Booking price</dt><dd>{{with .BookingPrice}}{{.}}{{else}}Not stated{{end}}</dd>
{{else if eq $t "storage"}}
{{with .DCacronym}}<dt>Datacenter</dt><dd>{{.}}</dd>{{end}}
<dt>Booking price</dt><dd>{{with .BookingPrice}}{{.}}{{else}}Not stated{{end}}</dd>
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
