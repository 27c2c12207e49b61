{{define "title"}}{{T "Contribute a resource"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<div class="row justify-content-center">
<div class="col-lg-8">
<h1 class="h2 mb-3">{{T "Contribute a resource"}}</h1>
<p class="lead">{{T "Resources enter the catalog through its maintainers, so that every record is complete and correct."}}</p>
<div class="card"><div class="card-body">
<h2 class="h5">{{T "What to send us"}}</h2>
<ul>
<li>{{T "The kind of resource: data set, computing unit, storage offer or datacenter."}}</li>
<li>{{T "A name, a one-line summary and a full description."}}</li>
<li>{{T "Who owns it and under which licence or price it is offered."}}</li>
<li>{{T "For data: where it lives and which protocols reach it. For computing units: the repository, inputs, outputs and the CPUs, GPUs and memory they need."}}</li>
</ul>
<p class="mb-0">{{with .Email}}{{$write := textPieces (T "Write to %s.")}}{{index $write 0}}<a href="mailto:{{.}}">{{.}}</a>{{index $write 1}}{{else}}{{T "Contact the catalog's maintainers."}}{{end}}{{with .Website}} {{$more := textPieces (T "More about the project on %s.")}}{{index $more 0}}<a href="{{.}}">{{.}}</a>{{index $more 1}}{{end}}</p>
</div></div>
<p class="mt-4">{{$first := textPieces (T "%s before you send a new resource.")}}{{index $first 0}}<a href="/search">{{T "Search what is already there"}}</a>{{index $first 1}}</p>
</div>
</div>
</div>
</main>
{{template "footer" .}}
