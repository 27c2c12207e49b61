{{define "title"}}{{T "Schedule"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<h1 class="h2 mb-3">{{T "Schedule"}}</h1>
<p class="lead">{{T "What planning a workflow takes: when it runs and for how long its resources are booked. The portal does not book runs itself yet; this page says what a schedule holds."}}</p>
<div class="row g-4 mt-1">
<div class="col-lg-7">
<div class="card h-100">
<div class="card-body">
<h2 class="h5">{{T "What a schedule holds"}}</h2>
<dl class="row mb-0">
<dt class="col-sm-4">{{T "Start and stop"}}</dt><dd class="col-sm-8">{{T "The first and the last day a workflow may run."}}</dd>
<dt class="col-sm-4">{{T "Repetition"}}</dt><dd class="col-sm-8">{{T "A cron expression for workflows that run again and again, such as every night at two."}}</dd>
<dt class="col-sm-4">{{T "Duration"}}</dt><dd class="col-sm-8">{{T "How many hours one run takes, so that computing and storage can be booked for it."}}</dd>
<dt class="col-sm-4">{{T "Events"}}</dt><dd class="col-sm-8">{{T "What starts a run besides the clock, such as new data arriving."}}</dd>
<dt class="col-sm-4">{{T "Service"}}</dt><dd class="col-sm-8">{{T "Whether the workflow runs without end as a service."}}</dd>
</dl>
</div>
</div>
</div>
<div class="col-lg-5">
<div class="card h-100 border-primary-subtle">
<div class="card-body">
<h2 class="h5">{{T "Before you plan"}}</h2>
<ol class="mb-3">
<li><a href="/search">{{T "Find resources with search and add them to your workspace."}}</a></li>
<li><a href="/workflow">{{T "Link them in the workflow editor and save the graph."}}</a></li>
<li><a href="/datacenter">{{T "Check the datacenters' capacity for the time you need."}}</a></li>
</ol>
<p class="text-body-secondary small mb-0">{{T "Booking prices are part of each storage and datacenter record."}}</p>
</div>
</div>
</div>
</div>
</div>
</main>
{{template "footer" .}}
