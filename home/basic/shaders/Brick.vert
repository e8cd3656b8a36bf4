// Bricks: diffuse and specular light per vertex, the model's xy for the brick pattern.
#version 120
uniform vec3 LightPosition;
varying float LightIntensity;
varying vec2 MCposition;

void main() {
    vec3 ecPos = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 tnorm = normalize(gl_NormalMatrix * gl_Normal);
    vec3 lightVec = normalize(LightPosition - ecPos);
    vec3 reflectVec = reflect(-lightVec, tnorm);
    float diffuse = max(dot(lightVec, tnorm), 0.0);
    float spec = diffuse > 0.0 ? pow(max(dot(reflectVec, normalize(-ecPos)), 0.0), 16.0) : 0.0;
    LightIntensity = 0.7 * diffuse + 0.3 * spec + 0.15;
    MCposition = gl_Vertex.xy;
    gl_Position = ftransform();
}
