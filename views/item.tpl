{{define "title"}}{{T "Partners and contributions"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<h1 class="h2 mb-3">{{T "Partners and contributions"}}</h1>
<p class="lead">{{T "The catalog is filled by the institutions that share their data, software, storage and computing time."}}</p>
<div class="row g-4">
<div class="col-md-6 col-lg-4">
<div class="card h-100"><div class="card-body">
<h2 class="h5">{{T "Data providers"}}</h2>
<p class="mb-0">{{T "Observatories, archives and labs that publish data sets with their location and access protocols."}}</p>
</div></div>
</div>
<div class="col-md-6 col-lg-4">
<div class="card h-100"><div class="card-body">
<h2 class="h5">{{T "Software authors"}}</h2>
<p class="mb-0">{{T "Teams that package their analysis code as computing units with clear inputs, outputs and requirements."}}</p>
</div></div>
</div>
<div class="col-md-6 col-lg-4">
<div class="card h-100"><div class="card-body">
<h2 class="h5">{{T "Infrastructure operators"}}</h2>
<p class="mb-0">{{T "Datacenters and storage services that offer capacity to researchers at published prices."}}</p>
</div></div>
</div>
</div>
<section class="mt-5" aria-labelledby="contribute-heading">
<h2 id="contribute-heading" class="h4">{{T "Contribute a resource"}}</h2>
<p>{{with .Email}}{{$ask := textPieces (T "Do you run a service or publish data that belongs here? %s or write to %s.")}}{{index $ask 0}}<a href="/item/add">{{T "Tell us about it"}}</a>{{index $ask 1}}<a href="mailto:{{.}}">{{.}}</a>{{index $ask 2}}{{else}}{{$ask := textPieces (T "Do you run a service or publish data that belongs here? %s.")}}{{index $ask 0}}<a href="/item/add">{{T "Tell us about it"}}</a>{{index $ask 1}}{{end}}</p>
</section>
</div>
</main>
{{template "footer" .}}
