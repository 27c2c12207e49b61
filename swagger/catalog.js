// Shows the catalog service's interface for reading only: the service is not reachable from
// browsers, so no request is offered to be tried.
window.ui = SwaggerUIBundle({
  url: '/swagger/swagger.json',
  dom_id: '#swagger-ui',
  presets: [SwaggerUIBundle.presets.apis],
  layout: 'BaseLayout',
  supportedSubmitMethods: [],
  validatorUrl: null, // the public validator is on the internet; nothing is loaded from there
});
