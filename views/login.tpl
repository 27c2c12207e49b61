{{define "title"}}{{T "Sign in"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<div class="row justify-content-center">
<div class="col-md-8 col-lg-6">
<div class="card shadow-sm">
<div class="card-body p-4 p-md-5">
{{if .SignedInAs}}<h1 class="h3 mb-3">{{T "You are signed in"}}</h1>
<p class="mb-1">{{T "You are signed in as"}}</p>
<p class="fs-5 fw-semibold text-break mb-4" id="login-address">{{.SignedInAs}}</p>
<div class="d-flex flex-column flex-sm-row gap-2">
<a class="btn btn-primary" href="/user">{{T "Your account"}}</a>
<form method="post" action="/logout"><button class="btn btn-outline-secondary w-100" type="submit">{{T "Sign out"}}</button></form>
</div>
{{else}}<h1 class="h3 mb-3">{{T "Sign in"}}</h1>
<p>{{T "Sign in with your organisation's account to see your account page. You are sent to the sign-in service and brought back here afterwards."}}</p>
<a class="btn btn-primary btn-lg w-100 my-3" href="/oidc?next={{.SignInNext}}">{{T "Sign in"}}</a>
<p class="text-body-secondary small mb-0">{{T "Searching the catalog, reading records, the workspace and the workflow editor work without signing in."}} <a href="/search">{{T "Start searching."}}</a></p>
{{end}}</div>
</div>
</div>
</div>
</div>
</main>
{{template "footer" .}}
