{{/* The account page's part on the user's own work: OwnWork of its data. */}}{{define "own-work-account"}}<section class="mt-4 own-work-account" aria-labelledby="own-work-heading">
<h2 class="h5" id="own-work-heading">Your work on the portal</h2>
{{if .Unavailable}}<p class="text-body-secondary">Your workspace and workflows cannot be counted at the moment.</p>
{{else}}<ul class="list-unstyled mb-3">
<li><a href="/workspace" id="own-workspace-count">{{.Workspace}} {{if eq .Workspace 1}}resource{{else}}resources{{end}} in your workspace</a></li>
<li><a href="/workflows" id="own-workflow-count">{{.Workflows}} {{if eq .Workflows 1}}workflow{{else}}workflows{{end}}</a></li>
</ul>
{{end}}<div class="d-flex flex-column flex-sm-row gap-2">
<a class="btn btn-outline-primary" href="/user/data" download id="download-my-data">Download my data</a>
<form method="post" action="/user/delete"><button class="btn btn-outline-danger" type="submit" id="delete-my-data">Delete my data</button></form>
</div>
</section>
{{end}}
