{{define "title"}}Sign in{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<div class="row justify-content-center">
<div class="col-md-8 col-lg-6">
<div class="card shadow-sm">
<div class="card-body p-4 p-md-5">
<h1 class="h3 mb-3">Sign in</h1>
<p>Sign in with your organisation's account to see your account page. You are sent to the sign-in service and brought back here afterwards.</p>
<a class="btn btn-primary btn-lg w-100 my-3" href="/oidc">Sign in</a>
<p class="text-body-secondary small mb-0">Searching the catalog, reading records, the workspace and the workflow editor work without signing in. <a href="/search">Start searching</a>.</p>
</div>
</div>
</div>
</div>
</div>
</main>
{{template "footer" .}}
