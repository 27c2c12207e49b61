{{/* The account page's part on the user's own work: OwnWork of its data, when it has that. */}}{{define "own-work-account"}}{{with .}}<section class="mt-4 own-work-account" aria-labelledby="own-work-heading">
<h2 class="h5" id="own-work-heading">{{T "Your work on the portal"}}</h2>
{{if .Unavailable}}<p class="text-body-secondary">{{T "Your workspace and workflows cannot be counted at the moment."}}</p>
{{else}}<ul class="list-unstyled mb-3">
<li><a href="/workspace" id="own-workspace-count">{{N "%d resource in your workspace" "%d resources in your workspace" .Workspace}}</a></li>
<li><a href="/workflows" id="own-workflow-count">{{N "%d workflow" "%d workflows" .Workflows}}</a></li>
</ul>
{{end}}<div class="d-flex flex-column flex-sm-row gap-2">
<a class="btn btn-outline-primary" href="/user/data" download id="download-my-data">{{T "Download my data"}}</a>
<form method="post" action="/user/delete"><button class="btn btn-outline-danger" type="submit" id="delete-my-data">{{T "Delete my data"}}</button></form>
</div>
</section>
{{end}}{{end}}
